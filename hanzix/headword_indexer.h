// The reverse builder's work on each entry line: the first-entry table (where
// the entries of each leading character begin) and the postings of the
// characters that stand later in a headword.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/console.h"
#include "builder/dictionary.h"
#include "builder/posting_store.h"
#include "index_format/hanzi_slot.h"
#include "index_format/headword_scan.h"

namespace dix {

class HeadwordIndexer {
 public:
  /// Starts with every first-entry value 0.
  HeadwordIndexer(PostingStore& store, RunCounters& counters);

  /// Takes an entry line (its first byte 0xB0 or more), NUL-terminated.
  /// Notes the line as the first entry of its leading character, offers it
  /// to the posting list of every other hanzi of the headword (up to "[",
  /// "/", the line feed or the NUL), and counts the line and each offer.
  /// Inline: it is the reverse builder's work on every line.
  void EntryLine(const char* text, int32_t offset) {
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

  /// Stores the dictionary length after the last slot.
  void set_dictionary_length(int32_t length) { first_[kSlots] = length; }

  /// Gives every slot without an entry of its own the value of the next
  /// slot; with `verbose`, prints a line per slot from kSlots down to 0.
  void Fixup(Console& console, bool verbose);

  /// kSlots first-entry values followed by the dictionary length.
  const int32_t* first_entries() const { return first_.data(); }

 private:
  PostingStore& store_;
  RunCounters& counters_;
  std::array<int32_t, kSlots + 1> first_{};
};

}  // namespace dix
