/*
 * Checks one key's slot in stored order and returns the text of the first fault, so later ones go
 * unreported. The rules and their wording come from the reader's item rules; this code feeds them
 * the values and a line-start test.
 */
#include "check/slot_checks.h"

#include "reader/item_rules.h"

namespace dix::check {

std::optional<std::string> SlotFault(const IndexImage& image, int key,
                                     const DictionaryText& dictionary) {
  const IndexLayout& values = image.values();
  const long size = dictionary.size();
  auto is_start = [&](long offset) {
    return dictionary.IsReadStart(static_cast<uint32_t>(offset), values);
  };
  if (values.first_entry_field) {
    const long first = image.FirstEntry(key);
    const reader::FirstEntryFault fault = reader::FaultOfFirstEntry(first, size, is_start);
    if (fault != reader::FirstEntryFault::kNone) {
      return reader::FirstEntryFaultText(fault, values, key, image.SlotStart(key), first, size);
    }
  }
  const int count = image.ItemCount(key);
  // Below offset 0, so a first item of 0 is not a repeat of it.
  long previous = -1;
  for (int i = 0; i < count; ++i) {
    const long item = image.Item(key, i);
    const reader::ItemFault fault = reader::FaultOfItem(item, previous, size, is_start);
    if (fault != reader::ItemFault::kNone) {
      return reader::ItemFaultText(fault, values, key, i + 1, image.ItemPosition(key, i), item,
                                   previous, size);
    }
    previous = item;
  }
  return std::nullopt;
}

}  // namespace dix::check
