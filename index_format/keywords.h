// English keywords of a forward-index entry line, and the word hash that
// turns a keyword into its key.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "index_format/layout.h"
#include "index_format/sense_masks.h"

namespace dix {

/// The forward builder's keys run from 0 to kWordKeys-1.
inline constexpr int kWordKeys = kForwardLayout.keys;

/// The word limit of a forward build when none is given: senses of more
/// words are not indexed.
inline constexpr int kDefaultWordLimit = 2;
/// Whether a usage text names kDefaultWordLimit as "(default N)", for the
/// static_asserts that keep the texts true to the constant.
constexpr bool NamesDefaultWordLimit(std::string_view text) {
  static_assert(kDefaultWordLimit >= 0 && kDefaultWordLimit <= 9);
  constexpr std::string_view kOpen = "(default ";
  for (size_t at = text.find(kOpen); at != std::string_view::npos; at = text.find(kOpen, at + 1)) {
    const size_t digit = at + kOpen.size();
    if (digit + 1 < text.size() && text[digit] == '0' + kDefaultWordLimit &&
        text[digit + 1] == ')') {
      return true;
    }
  }
  return false;
}
/// The largest word limit a build takes (its argument is cut to 16 bits).
inline constexpr int kLargestWordLimit = 32767;

/// False for the 34 stop words ("in", "on", ..., "with"), which are indexed
/// only when they stand alone in a sense.
bool MayIndex(std::string_view keyword);

/// The word hash: the sum over positions i = 1, 2, ... of (i XOR c) *
/// (i OR c), stopping at a byte above 'z' or before a byte below '0', taken
/// modulo `modulus`; 0 when the first byte is below '0'. `readable` is how
/// many bytes from the word's start on may be read, when more than its
/// size (a short word in a line buffer with room after it is summed 16
/// bytes at a time).
int16_t WordHash(std::string_view word, int modulus, size_t readable = 0);

/// A keyword and its key, WordHash(word, kWordKeys).
struct Keyword {
  std::string_view word;
  int key;
};

/// A word of a sense within the word limit, as extraction finds it before
/// it drops the stop words.
struct HeldWord {
  const char* at;
  size_t size;
  bool alone;  ///< the only word of its sense
};

/// The keywords of one entry line after another, for a builder's scan: the
/// keywords of each line are found, lower-cased and hashed in one pass, into
/// room kept from line to line.
class KeywordList {
 public:
  /// Holds the keywords of the entry line `text` -- `length` bytes and a NUL
  /// after them; a NUL among them ends the line there -- lower-cased, in line
  /// order, one per occurrence, with their keys. Only senses ("/"-separated,
  /// closed by "/" or a line feed) of at most `word_limit` words are indexed;
  /// one-letter words never; stop words only in one-word senses. The text
  /// itself is only read; the words lie in the list's own room, until the
  /// next Extract. `readable` is how many bytes from `text` on may be read,
  /// when more than length + 1 (with 64 bytes readable after the NUL, the
  /// line is read in whole blocks).
  void Extract(const char* text, int length, int word_limit, int readable = 0) {
    ExtractWith(BestLanes(), text, length, word_limit, readable);
  }
  /// Extract with the bitmaps made by `lanes`. REQUIRES: LanesAvailable(lanes).
  void ExtractWith(MaskLanes lanes, const char* text, int length, int word_limit, int readable = 0);

  const Keyword* begin() const { return keywords_.data(); }
  const Keyword* end() const { return end_; }
  size_t size() const { return static_cast<size_t>(end_ - keywords_.data()); }

 private:
  void MakeRoom(int length);

  int room_ = -1;                  // the longest line there is room for
  std::vector<HeldWord> held_;     // room for as many as a line can have
  std::vector<Keyword> keywords_;  // and as many keywords
  Keyword* end_ = nullptr;
  std::vector<char> letters_;  // the words lower-cased, one after the other
  std::vector<uint64_t> bitmap_;
};

}  // namespace dix
