/*
 * Collects the entry lines from a dictionary's bytes and packs them into flat arrays grouped by
 * slot. Build passes over the lines once, sorts what it found by slot, then fills the arrays in
 * that order, so one position names the same line in all of them. Lines turns a slot into a range
 * of those positions, and Offsets into a view of the offsets there.
 */
#include "reader/headword_table.h"

#include <algorithm>

#include "index_format/entry_lines.h"
#include "index_format/hanzi_slot.h"
#include "index_format/lookup_headword.h"

namespace dix::reader {

std::unique_ptr<HeadwordTable> HeadwordTable::Build(std::string_view bytes, uint32_t header_end) {
  struct Line {
    int slot;
    uint32_t offset;
    std::string_view headword;
  };
  std::vector<Line> lines;
  const auto piece = static_cast<size_t>(kReverseLayout.read_bytes());
  for (size_t at = header_end; at < bytes.size();) {
    const size_t lf = bytes.find('\n', at);
    const size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
    // What the reverse builder reads first of the line: only that can make
    // it an entry, and a lookup compares only its headword.
    const std::string_view read = bytes.substr(at, std::min(end - at, piece));
    // A line that passes this test but gives no valid slot is left out: the branch for unslotted
    // entries is tried only when this test fails.
    if (read.size() >= 2 && IsHandledRead(read, kReverseLayout) &&
        IsReverseEntry(static_cast<uint8_t>(read[0])) && static_cast<uint8_t>(read[1]) >= 0xA1) {
      const int slot = SlotNumber(static_cast<uint8_t>(read[0]), static_cast<uint8_t>(read[1]));
      if (IsSlot(slot)) {
        lines.push_back({slot, static_cast<uint32_t>(at), LookupHeadword(read)});
      }
    } else if (IsHandledRead(read, kReverseLayout) && IsUnslottedEntry(read)) {
      lines.push_back({kUnslotted, static_cast<uint32_t>(at), LookupHeadword(read)});
    }
    at = end;
  }
  // Lines were gathered by rising offset; a stable sort keeps them so within each slot, as Offsets
  // promises.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.slot < b.slot; });

  auto table = std::make_unique<HeadwordTable>();
  table->slot_begin_.assign(kUnslotted + 2, 0);
  table->offsets_.reserve(lines.size());
  table->headword_at_.reserve(lines.size() + 1);
  size_t total = 0;
  for (const Line& line : lines) total += line.headword.size();
  table->headwords_.reserve(total);
  for (const Line& line : lines) {
    // Counting one place up lets the running sum below turn counts into starts: lines in slots 0,
    // 0 and 2 begin the array 0, 2, 0, 1, then 0, 2, 2, 3, so slot 1 is the empty range 2 to 2.
    ++table->slot_begin_[line.slot + 1];
    table->offsets_.push_back(line.offset);
    table->headword_at_.push_back(static_cast<uint32_t>(table->headwords_.size()));
    table->headwords_.append(line.headword);
  }
  // Closes the last headword, whose end Headword reads at i + 1.
  table->headword_at_.push_back(static_cast<uint32_t>(table->headwords_.size()));
  for (int s = 0; s <= kUnslotted; ++s) table->slot_begin_[s + 1] += table->slot_begin_[s];
  return table;
}

HeadwordTable::Range HeadwordTable::Lines(int slot) const {
  if (!IsSlot(slot) && slot != kUnslotted) return {};
  return {slot_begin_[slot], slot_begin_[slot + 1]};
}

std::span<const uint32_t> HeadwordTable::Offsets(int slot) const {
  const Range r = Lines(slot);
  return std::span<const uint32_t>(offsets_).subspan(r.begin, r.end - r.begin);
}

size_t HeadwordTable::bytes() const {
  return sizeof(uint32_t) * (slot_begin_.size() + offsets_.size() + headword_at_.size()) +
         headwords_.size();
}

}  // namespace dix::reader
