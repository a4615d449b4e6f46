#include "hanzix/headword_indexer.h"

#include <string_view>

#include "common/messages.h"

namespace dix {

HeadwordIndexer::HeadwordIndexer(PostingStore& store, RunCounters& counters)
    : store_(store), counters_(counters) {}

void HeadwordIndexer::EntryLine(const char* text, int length, int32_t offset) {
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  const int leading = SlotNumber(t[0], t[1]);
  if (IsSlot(leading) && first_[static_cast<size_t>(leading)] == 0) {
    first_[static_cast<size_t>(leading)] = offset;
  }
  ++counters_.entries;

  int q = 2;
  while (q < length && t[q] != '[' && t[q] != '/' && t[q] != '\n') {
    if (t[q] >= 0xB0) {
      // At the last byte of a piece the NUL after it stands as trail byte.
      const int slot = SlotNumber(t[q], t[q + 1]);
      if (slot != leading && IsSlot(slot)) {
        store_.Offer(std::string_view(text + q, 2), offset, slot);
        ++counters_.entries;
      }
      q += 2;
    } else if (t[q] >= 0xA1) {
      q += 2;  // a two-byte GB2312 symbol
    } else {
      q += 1;
    }
  }
}

void HeadwordIndexer::Fixup(Console& console, bool verbose) {
  for (int s = kSlots; s >= 0; --s) {
    if (verbose) console.Print(msg::kFixup, s);
    auto at = static_cast<size_t>(s);
    if (s < kSlots && first_[at] == 0) first_[at] = first_[at + 1];
  }
}

}  // namespace dix
