#include "reader/pinyin_table.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>

#include "base/beside.h"
#include "base/sort_in_parts.h"
#include "index_format/entry_lines.h"
#include "index_format/hanzi_slot.h"
#include "index_format/layout.h"
#include "reader/dixread.h"
#include "reader/entry_fields.h"
#include "reader/entry_traits.h"
#include "reader/frequencies.h"
#include "reader/line_parts.h"
#include "reader/rank_fields.h"

namespace dix::reader {

PinyinTable::PinyinTable(std::string_view bytes, uint32_t entries_from,
                         const Frequencies* frequencies) {
  struct Made {
    std::string_view headword;
    bool proper;
    bool reference;
    bool first_level;
    uint8_t frequency;
  };
  // The lines read in parts at once, each part's entries with their keys
  // in a pool of its own; put together in the parts' order below.
  struct Part {
    std::vector<Made> made;
    std::vector<Entry> entries;
    std::string pool;
  };
  std::vector<Part> parts(LinePartCount(bytes, entries_from));
  ForEachLinePart(bytes, entries_from, parts.size(), [&](size_t p, size_t begin, size_t to) {
    Part& part = parts[p];
    Reading reading;
    for (size_t at = begin; at < to;) {
      size_t end = bytes.find('\n', at);
      end = end == std::string_view::npos ? bytes.size() : end + 1;
      const std::string_view line = bytes.substr(at, end - at);
      const auto line_at = static_cast<uint32_t>(at);
      at = end;
      if (!IsReverseEntry(static_cast<uint8_t>(line[0]))) continue;
      // The line as the reverse builder's first read of it holds it.
      const EntryFields fields =
          SplitEntry(line.substr(0, static_cast<size_t>(kReverseLayout.read_bytes())));
      if (!ParseReading(fields.reading, reading)) continue;
      Entry e{};
      e.key_at = static_cast<uint32_t>(part.pool.size());
      e.key_size = static_cast<uint8_t>(reading.letters.size());
      e.syllables = static_cast<uint8_t>(std::min<size_t>(reading.syllables.size(), 255));
      e.line = line_at;
      part.pool += reading.letters;
      for (size_t s = 0; s < e.syllables; ++s) {
        part.pool.push_back(static_cast<char>(reading.syllables[s].end));
        part.pool.push_back(static_cast<char>(reading.syllables[s].tone));
      }
      // The file was checked against these bytes: every record fits.
      const int frequency = frequencies != nullptr ? frequencies->Of(line_at, fields.headword) : 0;
      part.made.push_back({fields.headword, IsProperReading(fields.reading),
                           !fields.senses.empty() && IsReference(fields.senses[0]),
                           AllFirstLevel(fields.headword),
                           static_cast<uint8_t>(std::max(frequency, 0))});
      part.entries.push_back(e);
    }
  });
  std::vector<Made> made;
  size_t count = 0;
  size_t pooled = 0;
  for (const Part& part : parts) {
    count += part.entries.size();
    pooled += part.pool.size();
  }
  made.reserve(count);
  entries_.reserve(count);
  pool_.reserve(pooled);
  for (Part& part : parts) {
    const auto base = static_cast<uint32_t>(pool_.size());
    pool_ += part.pool;
    for (Entry e : part.entries) {
      e.key_at += base;
      entries_.push_back(e);
    }
    made.insert(made.end(), part.made.begin(), part.made.end());
    part = Part();
  }
  // How common a word is, told by the entries made with it: for a
  // character, the common words (no names) that hold it anywhere; for a
  // longer word, the entries that begin with it. DICCONV writes the
  // dictionary in headword order, so the sort below has little to do.
  std::vector<uint32_t> holding(kSlots, 0);
  std::vector<int> codes;  // of one headword, each once
  for (const Made& m : made) {
    if (m.proper) continue;
    codes.clear();
    for (size_t k = 0; k + 1 < m.headword.size(); k += 2) {
      const int code =
          SlotNumber(static_cast<uint8_t>(m.headword[k]), static_cast<uint8_t>(m.headword[k + 1]));
      if (!IsSlot(code)) continue;
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    for (int code : codes) ++holding[static_cast<size_t>(code)];
  }
  std::vector<std::pair<std::string_view, uint32_t>> sorted;  // headword, entry
  sorted.reserve(made.size());
  for (uint32_t i = 0; i < made.size(); ++i) sorted.emplace_back(made[i].headword, i);
  if (!std::is_sorted(sorted.begin(), sorted.end())) std::sort(sorted.begin(), sorted.end());
  std::vector<uint64_t> ranks(entries_.size());
  std::vector<std::string_view> heads(sorted.size());
  for (size_t j = 0; j < sorted.size(); ++j) heads[j] = sorted[j].first;
  for (size_t j = 0; j < sorted.size();) {
    const std::string_view h = sorted[j].first;
    size_t same = j;
    while (same < sorted.size() && sorted[same].first == h) ++same;
    const int code =
        h.size() == 2 ? SlotNumber(static_cast<uint8_t>(h[0]), static_cast<uint8_t>(h[1])) : -1;
    // The entries of the headword itself and those that begin with it.
    const uint32_t begun = IsSlot(code) ? holding[static_cast<size_t>(code)]
                                        : static_cast<uint32_t>(same - j) + CompoundsAt(heads, j);
    for (; j < same; ++j) {
      const uint32_t i = sorted[j].second;
      const Made& m = made[i];
      RankFields rank(~0u);
      rank.Fewer(~0u, 5, entries_[i].syllables);
      if (frequencies != nullptr) {
        rank.Later(~0u, m.reference).More(~0u, 8, m.frequency).Later(~0u, m.proper);
      } else {
        rank.Later(~0u, m.proper).Later(~0u, m.reference);
      }
      ranks[i] = rank.Later(~0u, !m.first_level).More(~0u, 16, begun).Fewer(~0u, 8, h.size()).key();
    }
  }
  // Each rank as its place among all of them: what the table keeps. The
  // entries sorted by rank once, each place one more than the last when
  // its rank is greater; beside the sort below, which orders by the ranks
  // themselves (their places fall in the same order).
  const auto place_ranks = [&] {
    std::vector<std::pair<uint64_t, uint32_t>> by_rank;  // rank, entry
    by_rank.reserve(entries_.size());
    for (uint32_t i = 0; i < entries_.size(); ++i) by_rank.emplace_back(ranks[i], i);
    SortInParts(by_rank, parts.size(), std::less<>());
    uint32_t place = 0;
    for (size_t j = 0; j < by_rank.size(); ++j) {
      if (j > 0 && by_rank[j].first != by_rank[j - 1].first) ++place;
      entries_[by_rank[j].second].rank = place;
    }
  };
  std::optional<Beside> placing;
  if (parts.size() > 1) {
    placing.emplace(place_ranks);
  } else {
    place_ranks();
  }
  // Sorted on the first eight letters packed into a number, the rest
  // compared only between keys that share them, then on rank and line,
  // which each sort key carries: no two entries share a line, so the
  // order is the same however the sort is split.
  struct Order {
    uint64_t head;
    uint64_t rank;
    uint32_t line;
    uint32_t entry;
    bool long_key;
  };
  std::vector<Order> order;
  order.reserve(entries_.size());
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    const std::string_view key = KeyOf(e);
    uint64_t head = 0;
    for (size_t k = 0; k < 8; ++k) {
      head = head << 8 | (k < key.size() ? static_cast<uint8_t>(key[k]) : 0);
    }
    order.push_back({head, ranks[i], e.line, i, e.key_size > 8});
  }
  SortInParts(order, parts.size(), [&](const Order& x, const Order& y) {
    if (x.head != y.head) return x.head < y.head;
    if (x.long_key || y.long_key) {
      const int c = KeyOf(entries_[x.entry]).compare(KeyOf(entries_[y.entry]));
      if (c != 0) return c < 0;
    }
    return x.rank != y.rank ? x.rank < y.rank : x.line < y.line;
  });
  if (placing) placing->Join();
  std::vector<Entry> sorted_entries;
  sorted_entries.reserve(entries_.size());
  for (const Order& o : order) sorted_entries.push_back(entries_[o.entry]);
  entries_.swap(sorted_entries);
  pool_.shrink_to_fit();
  entries_.shrink_to_fit();
}

void PinyinTable::ReadingOf(const Entry& entry, Reading& reading) const {
  reading.letters.assign(KeyOf(entry));
  reading.syllables.clear();
  const char* s = pool_.data() + entry.key_at + entry.key_size;
  for (size_t i = 0; i < entry.syllables; ++i) {
    reading.syllables.push_back(
        {static_cast<uint8_t>(s[2 * i]), static_cast<uint8_t>(s[2 * i + 1])});
  }
}

void PinyinTable::Find(const PinyinQuery& query, int groups, std::vector<Found>& out) const {
  const std::string_view letters = query.letters;
  auto it = std::lower_bound(entries_.begin(), entries_.end(), letters,
                             [&](const Entry& e, std::string_view q) { return KeyOf(e) < q; });
  // Equal keys sort before the longer ones, so the lines equal to the
  // query come first and ranked; those that begin with it come from many
  // keys and are ranked here.
  std::vector<std::pair<uint32_t, uint32_t>> longer;  // rank, line
  Reading reading;
  for (; it != entries_.end() && KeyOf(*it).substr(0, letters.size()) == letters; ++it) {
    ReadingOf(*it, reading);
    const PinyinMatch match = MatchPinyin(query, reading);
    if (match == PinyinMatch::kPinyinEqual && (groups & DIX_EQUAL)) {
      out.push_back({it->line, DIX_EQUAL});
    } else if (match == PinyinMatch::kPinyinPrefix && (groups & DIX_PREFIX)) {
      longer.emplace_back(it->rank, it->line);
    }
  }
  std::sort(longer.begin(), longer.end());
  for (const auto& [rank, line] : longer) out.push_back({line, DIX_PREFIX});
}

size_t PinyinTable::memory() const {
  return pool_.capacity() + entries_.capacity() * sizeof(Entry);
}

}  // namespace dix::reader
