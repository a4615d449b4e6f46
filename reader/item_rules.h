// The rules the items of a slot obey against the dictionary they point
// into, and the texts of their faults: the same for the library's lookups
// and for LOOKIX check.
#pragma once

#include <string>

#include "index_format/layout.h"

namespace dix::reader {

enum class ItemFault { kNone, kBeyond, kNotLineStart, kRepeat, kOrder };

/// The first rule that `item` breaks, standing after `previous` (-1 for the
/// first) in a slot's list, in a dictionary of `size` bytes: an item lies
/// inside the dictionary, where a read of the builder starts (as
/// `is_start(item)` says; a caller that checks that later passes one that
/// says yes), and above the item before it.
template <class IsStart>
ItemFault FaultOfItem(long item, long previous, long size, IsStart is_start) {
  if (item >= size) return ItemFault::kBeyond;
  if (!is_start(item)) return ItemFault::kNotLineStart;
  if (item == previous) return ItemFault::kRepeat;
  if (item < previous) return ItemFault::kOrder;
  return ItemFault::kNone;
}

/// The text of `fault`, found in item `number` (from 1) of the slot of
/// `key`, at index byte `at`. REQUIRES: fault != kNone.
std::string ItemFaultText(ItemFault fault, const IndexLayout& values, int key, long number, long at,
                          long item, long previous, long size);

enum class FirstEntryFault { kNone, kBeyond, kNotLineStart };

/// The first rule that the first-entry value `first` of a reverse slot
/// breaks in a dictionary of `size` bytes: it is the dictionary's size or
/// lies inside it, where a read of the builder starts (`is_start` as for
/// FaultOfItem).
template <class IsStart>
FirstEntryFault FaultOfFirstEntry(long first, long size, IsStart is_start) {
  if (first > size) return FirstEntryFault::kBeyond;
  if (first < size && !is_start(first)) return FirstEntryFault::kNotLineStart;
  return FirstEntryFault::kNone;
}

/// The text of `fault` of the first-entry value of `key`, at index byte
/// `at`. REQUIRES: fault != kNone.
std::string FirstEntryFaultText(FirstEntryFault fault, const IndexLayout& values, int key, long at,
                                long first, long size);

/// For a caller that checks the line starts apart.
inline bool AnyStart(long) {
  return true;
}

}  // namespace dix::reader
