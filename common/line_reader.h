// Reads a dictionary line by line the way a C stream's line read does: at
// most size-1 bytes, stopping after a line feed, and an end-of-file indicator
// that only a read which runs out of data sets. The stream position is kept
// here, so asking for it costs nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "common/file_system.h"

namespace dix {

class LineReader {
 public:
  explicit LineReader(ReadableFile& file, size_t buffer_bytes = 1 << 16);

  /// Stores up to `size`-1 bytes into `line`, stopping after a line feed,
  /// and a NUL after them. Returns the count stored. Sets eof() when it
  /// needed one more byte and the file had none; sets error() when a read
  /// failed.
  /// REQUIRES: size >= 2, !eof(), !error().
  int ReadLine(char* line, int size);

  bool eof() const { return eof_; }
  bool error() const { return error_; }
  /// Offset of the next byte a read returns.
  uint64_t position() const { return position_; }

 private:
  bool Refill();

  ReadableFile& file_;
  std::vector<char> buffer_;
  size_t start_ = 0;
  size_t end_ = 0;
  uint64_t position_ = 0;
  bool eof_ = false;
  bool error_ = false;
};

}  // namespace dix
