/*
 * Checks one slot of an index against the dictionary and returns the first fault as text, or none.
 * The first-entry value is tested where the layout has one, then the items in order, each of which
 * must be a read start and lie above the one before.
 */
#include "lookix/slot_checks.h"

#include "common/format.h"
#include "lookix/lookix_messages.h"

namespace dix::lookix {

std::optional<std::string> SlotFault(const IndexImage& image, int key,
                                     const DictionaryText& dictionary) {
  const IndexLayout& values = image.values();
  const long size = dictionary.size();
  if (values.first_entry_field) {
    const long first = image.FirstEntry(key);
    const long at = image.SlotStart(key);
    if (first > size) {
      return Format(msg::kFaultFirstBeyond, SlotLabel(values, key), at, first, size);
    }
    // A first-entry value equal to the size passes untested, while an item equal to it is a fault.
    if (first < size && !dictionary.IsReadStart(static_cast<uint32_t>(first), values)) {
      return Format(msg::kFaultFirstNotLineStart, SlotLabel(values, key), at, first);
    }
  }
  const int count = image.ItemCount(key);
  // Below every offset, so a first item of 0 is no repeat.
  long previous = -1;
  for (int i = 0; i < count; ++i) {
    const long item = image.Item(key, i);
    const long at = image.ItemPosition(key, i);
    const long number = i + 1;
    if (item >= size) {
      return Format(msg::kFaultItemBeyond, SlotLabel(values, key), number, at, item, size);
    }
    if (!dictionary.IsReadStart(static_cast<uint32_t>(item), values)) {
      return Format(msg::kFaultItemNotLineStart, SlotLabel(values, key), number, at, item);
    }
    if (item == previous) {
      return Format(msg::kFaultItemRepeat, SlotLabel(values, key), number, at, item);
    }
    if (item < previous) {
      return Format(msg::kFaultItemOrder, SlotLabel(values, key), number, at, item, previous);
    }
    previous = item;
  }
  return std::nullopt;
}

}  // namespace dix::lookix
