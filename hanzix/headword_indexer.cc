#include "hanzix/headword_indexer.h"

#include <string_view>

#include "common/messages.h"
#include "index_format/headword_scan.h"

namespace dix {

HeadwordIndexer::HeadwordIndexer(PostingStore& store, RunCounters& counters)
    : store_(store), counters_(counters) {}

void HeadwordIndexer::EntryLine(const char* text, int32_t offset) {
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  const int leading = SlotNumber(t[0], t[1]);
  if (IsSlot(leading) && first_[static_cast<size_t>(leading)] == 0) {
    first_[static_cast<size_t>(leading)] = offset;
  }
  ++counters_.entries;

  ForEachLaterHanzi(text, [&](int q, int slot) {
    store_.Offer(std::string_view(text + q, 2), offset, slot);
    ++counters_.entries;
  });
}

void HeadwordIndexer::Fixup(Console& console, bool verbose) {
  for (int s = kSlots; s >= 0; --s) {
    if (verbose) console.Print(msg::kFixup, s);
    auto at = static_cast<size_t>(s);
    if (s < kSlots && first_[at] == 0) first_[at] = first_[at + 1];
  }
}

}  // namespace dix
