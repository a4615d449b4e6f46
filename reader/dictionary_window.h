// The dictionary's bytes as one lookup sees them: a window of them read by
// pread, refilled where the lookup looks next. It allocates once, when made.
// Of a reader that holds them in memory, the window is all of them, and
// nothing is read.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "reader/reader.h"

namespace dix::reader {

class DictionaryWindow {
 public:
  explicit DictionaryWindow(const Reader& reader);

  /// The dictionary bytes [offset, offset + n) or fewer at its end, read
  /// through the window, which a read fills with `ahead` bytes or n if more.
  /// REQUIRES: n <= kWindowBytes.
  std::string_view Bytes(uint32_t offset, uint32_t n, uint32_t ahead = kNearBytes);
  /// The bytes from `offset` on that the window holds, at most `most`,
  /// after a read like Bytes' when it holds none: a look further on that
  /// costs no read of its own.
  std::string_view Held(uint32_t offset, uint32_t most);
  /// Makes the window hold [offset, end) (cut at the dictionary's end) with
  /// one read, unless it holds it already. False when the read fails.
  /// REQUIRES: offset < end, end - offset <= kWindowBytes.
  bool Cover(uint32_t offset, uint32_t end);
  /// Whether the last call failed to read.
  bool read_failed() const { return read_failed_; }

  /// Where the line that holds `offset` starts (reading backwards).
  uint32_t LineStartOf(uint32_t offset);
  /// Where the line that starts at `offset` ends: after its line feed, or
  /// at the end of the dictionary.
  uint32_t LineEnd(uint32_t offset);

  /// Reads [offset, offset + n) into `buffer`, past the window; false when
  /// the read fails. REQUIRES: offset + n <= the dictionary's size.
  bool ReadInto(uint32_t offset, char* buffer, size_t n);

  /// The reads of the dictionary made so far.
  uint64_t reads() const { return reads_; }

  static constexpr uint32_t kWindowBytes = 64 * 1024;
  /// What a lookup of scattered lines reads at a time.
  static constexpr uint32_t kNearBytes = 4096;
  /// What a walk through consecutive lines reads at a time.
  static constexpr uint32_t kWalkBytes = 8 * 1024;

 private:
  // What the window holds from `offset` on, without reading.
  std::string_view Holding(uint32_t offset) const;

  const Reader& reader_;
  std::string_view resident_;  // the reader's bytes in memory, if it holds them
  std::vector<char> window_;
  uint32_t window_start_ = 0;
  uint32_t window_size_ = 0;
  uint64_t reads_ = 0;
  bool read_failed_ = false;
};

}  // namespace dix::reader
