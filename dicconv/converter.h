// The conversion itself: CC-CEDICT lines in, the builders' dictionary out.
// Entries are collected as they are read and written ordered by the GB2312
// bytes of their headwords, so that the reverse index's first-entry values
// mark where each character's entries begin.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dicconv/cedict_line.h"
#include "dicconv/gb2312_encoder.h"
#include "dicconv/sense_rewriter.h"
#include "dicconv/simplified_pairs.h"
#include "index_format/layout.h"

namespace dix::dicconv {

/// Why an entry was left out.
enum class LeftOut { kHeadword, kReading, kSenses, kTooLong, kMalformed, kCount };

/// Longest line the forward builder reads in one piece, line feed included;
/// a longer one would be split into pieces that look like lines of their own.
inline constexpr size_t kLongestLine = kForwardLayout.read_bytes();

/// The builders take dictionaries below this size (offsets have 3 bytes).
inline constexpr uint64_t kOutputLimit = uint64_t{kLargestDictionary} + 1;

class Converter {
 public:
  /// With `strict`, senses are taken only as they stand: no sense is split,
  /// and an entry whose senses would need a rewrite to encode is left out.
  explicit Converter(bool strict = false) : strict_(strict) {}

  /// Takes one input line, without its line feed; `number` counts from 1.
  /// Returns false, counting nothing, when the line is not UTF-8.
  [[nodiscard]] bool AddLine(std::string_view line, long number);
  /// Counts a line too long to be read whole as an entry left out.
  void AddOverlongLine(long number);

  /// Bytes the converted dictionary has so far, its two comment lines
  /// counted once the input's header is over; entries whose senses wait for
  /// a rewrite are counted by Finish.
  uint64_t output_bytes() const { return header_.size() + entry_bytes_; }

  /// The converted dictionary: the comment lines, then the entries ordered
  /// by headword (in input order for equal headwords). Senses that need a
  /// rewrite are rewritten here, once every entry has been read.
  std::string Finish();

  long kept() const { return static_cast<long>(entries_.size()); }
  long left_out(LeftOut reason) const { return left_out_[static_cast<size_t>(reason)]; }
  /// Input line of the first entry left out for `reason`, 0 when none was.
  long first_left_out(LeftOut reason) const { return first_left_out_[static_cast<size_t>(reason)]; }
  long skipped() const { return skipped_; }
  /// Entries kept whose senses `rule` changed, and the input line of the
  /// first (0 when none).
  long rewritten(Rewrite rule) const { return rewritten_[static_cast<size_t>(rule)]; }
  long first_rewritten(Rewrite rule) const { return first_rewritten_[static_cast<size_t>(rule)]; }

 private:
  struct Entry {
    std::string line;       ///< GB2312, line feed included
    size_t headword_bytes;  ///< the headword is line[0 .. headword_bytes)
    long number = 0;        ///< input line, while its senses wait for a rewrite
    bool left_out = false;  ///< dropped by Finish
  };
  /// Senses, in UTF-8, of the entry at that place in `entries_`.
  struct Waiting {
    size_t entry;
    std::string senses;
    unsigned split;  ///< the Rewrite bits SplitSenses set
  };

  void AddEntry(const CedictLine& parsed, long number);
  void LeaveOut(LeftOut reason, long number);
  /// Counts a kept entry for each Rewrite bit of `changed`.
  void CountRewrites(unsigned changed, long number);
  void RewriteWaiting();
  void NoteComment(std::string_view line, long number);
  void EndHeader();

  const bool strict_;
  Gb2312Encoder encoder_;
  SimplifiedPairs pairs_;
  std::vector<Entry> entries_;
  std::vector<Waiting> waiting_;
  uint64_t entry_bytes_ = 0;
  std::array<long, static_cast<size_t>(LeftOut::kCount)> left_out_ = {};
  std::array<long, static_cast<size_t>(LeftOut::kCount)> first_left_out_ = {};
  std::array<long, static_cast<size_t>(Rewrite::kCount)> rewritten_ = {};
  std::array<long, static_cast<size_t>(Rewrite::kCount)> first_rewritten_ = {};
  long skipped_ = 0;

  // The input's header: its comment lines before the first other line.
  bool in_header_ = true;
  std::string title_;
  std::string date_;
  std::string license_;
  std::string header_;  // the two comment lines, once the header is over
};

/// Printable ASCII of `text`, other bytes as "?", blanks trimmed at both
/// ends, at most 200 bytes: fit for the ASCII comment lines.
std::string AsciiComment(std::string_view text);

}  // namespace dix::dicconv
