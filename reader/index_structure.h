// The structure of a final index, checked from its offset table, its size
// and its last bytes alone: the table's shape and order, entry 0 and the
// bias, every slot inside the file and made of whole items, the last entry
// and the trailer notice. An index that passes may have its slots read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "index_format/layout.h"
#include "index_format/little_endian.h"

namespace dix::reader {

struct Structure {
  std::optional<std::string> fault;  ///< the first fault, none when sound
  bool other_kind = false;           ///< the table starts like the other layout's
};

/// The largest file a build of `values`' layout writes.
uint64_t LargestIndex(const IndexLayout& values);

/// The layout whose table start the 4 bytes at `table` carry, or null.
const IndexLayout* LayoutOf(const uint8_t* table, size_t size);

/// Checks an index of `values`' layout that is `size` bytes long.
/// `table` holds its first min(size, table bytes) bytes, `tail` its last
/// min(size, notice length) bytes. `oversize` says the file is larger than
/// LargestIndex (its size is then that limit).
Structure CheckStructure(const IndexLayout& values, const uint8_t* table, uint64_t size,
                         std::string_view tail, bool oversize = false);

/// Table entry `i` of `table`, as stored (biased).
inline uint32_t TableEntry(const uint8_t* table, int i) {
  return Get32(table + 4 * static_cast<size_t>(i));
}

/// How faults name a key: "key 17", or "slot 17 (QWM 1618)".
std::string SlotLabel(const IndexLayout& values, int key);

/// "forward" or "reverse".
const char* KindName(const IndexLayout& values);

}  // namespace dix::reader
