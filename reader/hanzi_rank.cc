/*
 * Turns the lines a Chinese lookup found into sortable keys. HanziFactsOf reads what one line
 * tells, CountCompounds adds what only its group tells, and HanziRankKey packs both into a number,
 * so the facts must be complete before the key is made.
 */
#include "reader/hanzi_rank.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "reader/entry_fields.h"
#include "reader/entry_traits.h"
#include "reader/rank_fields.h"

namespace dix::reader {
HanziFacts HanziFactsOf(std::string_view line) {
  HanziFacts facts;
  const EntryFields fields = SplitEntry(line.substr(0, line.find('\n')));
  facts.reference = !fields.senses.empty() && IsReference(fields.senses[0]);
  facts.proper = IsProperReading(fields.reading);
  // An empty headword, or one with any ASCII in it, counts as rare as well.
  facts.rare_hanzi = !AllFirstLevel(fields.headword);
  facts.headword = static_cast<uint32_t>(fields.headword.size());
  facts.senses = static_cast<uint32_t>(fields.senses.size());
  return facts;
}

void CountCompounds(std::span<const std::string_view> headwords, std::span<HanziFacts> facts) {
  std::vector<uint32_t> order(headwords.size());
  std::iota(order.begin(), order.end(), 0u);
  // Sorting places the longer headwords that begin with a word right after it. Indices are sorted,
  // not the words, so each count goes back to its own line.
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return headwords[a] < headwords[b]; });
  std::vector<std::string_view> sorted(order.size());
  for (size_t j = 0; j < order.size(); ++j) sorted[j] = headwords[order[j]];
  for (size_t j = 0; j < order.size(); ++j) facts[order[j]].compounds = CompoundsAt(sorted, j);
}

uint64_t HanziRankKey(const HanziFacts& facts, unsigned rules) {
  // The order of these calls sets precedence, not the bit values: frequency has the highest bit
  // yet comes second.
  return RankFields(rules)
      .Later(kHanziRankReference, facts.reference)
      .Frequency(kHanziRankFrequency, facts.frequency)
      .Later(kHanziRankProperName, facts.proper)
      .CommonHanzi(kHanziRankCommonHanzi, facts)
      .More(kHanziRankCompounds, 16, facts.compounds)
      .SenseCount(kHanziRankSenseCount, facts)
      .HeadwordLength(kHanziRankHeadwordLength, facts)
      .key();
}

}  // namespace dix::reader
