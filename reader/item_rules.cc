/*
 * Turns the rule an item or first-entry value broke, as the templates in the header report it,
 * into the text of the fault. Both functions put the slot's label first, so a text names the key
 * and the index byte together.
 */
#include "reader/item_rules.h"

#include "base/format.h"
#include "reader/index_structure.h"
#include "reader/reader_messages.h"

namespace dix::reader {

std::string ItemFaultText(ItemFault fault, const IndexLayout& values, int key, long number, long at,
                          long item, long previous, long size) {
  const std::string label = SlotLabel(values, key);
  switch (fault) {
    case ItemFault::kBeyond:
      return Format(msg::kFaultItemBeyond, label, number, at, item, size);
    case ItemFault::kNotLineStart:
      return Format(msg::kFaultItemNotLineStart, label, number, at, item);
    case ItemFault::kRepeat:
      return Format(msg::kFaultItemRepeat, label, number, at, item);
    // An order fault leaves the switch for the shared return below. kNone would get that same
    // text, so callers must rule it out first.
    case ItemFault::kOrder:
    case ItemFault::kNone:
      break;
  }
  // This is the one item text that also gives the previous item, since the fault lies between the
  // two.
  return Format(msg::kFaultItemOrder, label, number, at, item, previous);
}

std::string FirstEntryFaultText(FirstEntryFault fault, const IndexLayout& values, int key, long at,
                                long first, long size) {
  const std::string label = SlotLabel(values, key);
  if (fault == FirstEntryFault::kBeyond) {
    return Format(msg::kFaultFirstBeyond, label, at, first, size);
  }
  return Format(msg::kFaultFirstNotLineStart, label, at, first);
}

}  // namespace dix::reader
