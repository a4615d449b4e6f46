// Positioned reads that take every byte asked for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/file_system.h"

namespace dix::reader {

/// Reads `n` bytes at `offset`; false when a read fails or the file ends
/// before them.
inline bool ReadFully(ReadableFile& file, uint64_t offset, void* buffer, size_t n) {
  auto* p = static_cast<char*>(buffer);
  while (n > 0) {
    long got = file.ReadAt(offset, p, n);
    if (got <= 0) return false;
    p += got;
    offset += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace dix::reader
