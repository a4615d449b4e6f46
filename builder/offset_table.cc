#include "builder/offset_table.h"

#include <bit>

#include "index_format/little_endian.h"

namespace dix {

void OffsetTable::WriteTo(OutputFile& out) const {
  if constexpr (std::endian::native == std::endian::little) {
    // The entries in memory are already the bytes of the file.
    out.Put(entries_.data(), entries_.size() * sizeof entries_[0]);
    return;
  }
  uint8_t chunk[4096];
  size_t used = 0;
  for (uint32_t v : entries_) {
    Put32(chunk + used, v);
    used += 4;
    if (used == sizeof chunk) {
      out.Put(chunk, used);
      used = 0;
    }
  }
  out.Put(chunk, used);
}

}  // namespace dix
