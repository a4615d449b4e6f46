/*
 * Prints the posting lists in ascending key order, items in index order, with the key count and
 * line form taken from the index's own layout.
 */
#include "lookix/dump.h"

#include "index_format/hanzi_slot.h"
#include "lookix/lookix_messages.h"

namespace dix::lookix {

void DumpIndex(const check::IndexImage& index, Console& out) {
  const IndexLayout& values = index.values();
  for (int key = 0; key < values.keys; ++key) {
    // Only the reverse layout sets this flag.
    if (values.first_entry_field) {
      out.Print(msg::kDumpSlot, key, QwmRow(key), QwmCell(key),
                static_cast<long>(index.FirstEntry(key)));
    } else {
      out.Print(msg::kDumpKey, key);
    }
    for (int i = 0; i < index.ItemCount(key); ++i) {
      out.Print(msg::kDumpItem, static_cast<long>(index.Item(key, i)));
    }
    out.Print(msg::kDumpEnd);
  }
}

}  // namespace dix::lookix
