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

#include "dicconv/gb2312_encoder.h"

namespace dix::dicconv {

/// Why an entry was left out.
enum class LeftOut { kHeadword, kReading, kSenses, kTooLong, kMalformed, kCount };

/// Longest line the forward builder reads in one piece, line feed included;
/// a longer one would be split into pieces that look like lines of their own.
inline constexpr size_t kLongestLine = 1023;

/// The builders take dictionaries below this size (offsets have 3 bytes).
inline constexpr uint64_t kOutputLimit = uint64_t{1} << 24;

class Converter {
 public:
  /// Takes one input line, without its line feed; `number` counts from 1.
  void AddLine(std::string_view line, long number);
  /// Counts a line too long to be read whole as an entry left out.
  void AddOverlongLine(long number);

  /// Bytes the converted dictionary has so far, its two comment lines
  /// counted once the input's header is over.
  uint64_t output_bytes() const { return header_.size() + entry_bytes_; }

  /// The converted dictionary: the comment lines, then the entries ordered
  /// by headword (in input order for equal headwords).
  std::string Finish();

  long kept() const { return static_cast<long>(entries_.size()); }
  long left_out(LeftOut reason) const { return left_out_[static_cast<size_t>(reason)]; }
  /// Input line of the first entry left out for `reason`, 0 when none was.
  long first_left_out(LeftOut reason) const { return first_left_out_[static_cast<size_t>(reason)]; }
  long skipped() const { return skipped_; }

 private:
  struct Entry {
    std::string line;       ///< GB2312, line feed included
    size_t headword_bytes;  ///< the headword is line[0 .. headword_bytes)
  };

  void LeaveOut(LeftOut reason, long number);
  void NoteComment(std::string_view line, long number);
  void EndHeader();

  Gb2312Encoder encoder_;
  std::vector<Entry> entries_;
  uint64_t entry_bytes_ = 0;
  std::array<long, static_cast<size_t>(LeftOut::kCount)> left_out_ = {};
  std::array<long, static_cast<size_t>(LeftOut::kCount)> first_left_out_ = {};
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
