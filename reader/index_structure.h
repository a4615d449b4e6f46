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

/// Where a slot lies in an index file.
struct SlotBounds {
  uint32_t start;       ///< its first byte
  uint32_t list_start;  ///< its first item, after the first-entry value if any
  uint32_t end;         ///< past its last item
  int items() const { return static_cast<int>((end - list_start) / kItemBytes); }
};

/// Where the slot of `key` lies in an index of `values`' layout, `size`
/// bytes long, whose offset table is `table`: from its table entry to the
/// next one, or to the trailer notice for the last slot of a layout without
/// a table end entry. REQUIRES: the structure is sound (CheckStructure found
/// no fault); 0 <= key < keys.
inline SlotBounds SlotOf(const IndexLayout& values, const uint8_t* table, uint64_t size, int key) {
  const uint32_t start = TableEntry(table, key) - kOffsetBias;
  const uint32_t end = key + 1 < values.keys || values.table_end_entry
                           ? TableEntry(table, key + 1) - kOffsetBias
                           : static_cast<uint32_t>(size - values.trailer_notice().size());
  return {start, start + (values.first_entry_field ? kItemBytes : 0u), end};
}

/// How faults name a key: "key 17", or "slot 17 (QWM 1618)".
std::string SlotLabel(const IndexLayout& values, int key);

/// "forward" or "reverse".
const char* KindName(const IndexLayout& values);

}  // namespace dix::reader
