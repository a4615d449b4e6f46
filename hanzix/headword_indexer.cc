/*
 * Completes the first-entry table in one backward pass over its slots.
 */
#include "hanzix/headword_indexer.h"

#include "base/messages.h"

namespace dix {

HeadwordIndexer::HeadwordIndexer(PostingStore& store, RunCounters& counters)
    : store_(store), counters_(counters) {}

void HeadwordIndexer::Fixup(Console& console, bool verbose) {
  // Downward, so that a run of empty slots fills: 0, 0, 900 becomes 900, 900, 900.
  for (int s = kSlots; s >= 0; --s) {
    if (verbose) console.Print(msg::kFixup, s);
    auto at = static_cast<size_t>(s);
    if (s < kSlots && first_[at] == 0) first_[at] = first_[at + 1];
  }
}

}  // namespace dix
