/*
 * Turns dictionary lines into integers whose ascending order is the ranking. Facts come from each
 * line alone, then the compound counts from the whole group, and both are packed into one key.
 * Counting must come before the key is built, or every headword ranks as having no compounds.
 */
#include "reader/hanzi_rank.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "reader/entry_fields.h"
#include "reader/entry_traits.h"

namespace dix::reader {
namespace {

// The most compounds and senses the rules tell apart.
constexpr uint32_t kMostCompounds = 0xFFFF;
// Fills the key's 5-bit field exactly; a larger cap would spill into the compounds bits above it.
constexpr uint32_t kMostSenses = 31;

}  // namespace

HanziFacts HanziFactsOf(std::string_view line) {
  HanziFacts facts;
  const EntryFields fields = SplitEntry(line.substr(0, line.find('\n')));
  facts.reference = !fields.senses.empty() && IsReference(fields.senses[0]);
  facts.proper = IsProperReading(fields.reading);
  facts.rare_hanzi = !AllFirstLevel(fields.headword);
  facts.headword = static_cast<uint32_t>(fields.headword.size());
  facts.senses = static_cast<uint32_t>(fields.senses.size());
  return facts;
}

void CountCompounds(std::span<const std::string_view> headwords, std::span<HanziFacts> facts) {
  std::vector<uint32_t> order(headwords.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return headwords[a] < headwords[b]; });
  // In byte order the headwords that begin with h follow h itself.
  for (size_t j = 0; j < order.size();) {
    const std::string_view h = headwords[order[j]];
    size_t same = j;
    while (same < order.size() && headwords[order[same]] == h) ++same;
    // Sorting puts the headwords that extend h in one run right after its duplicates, so a binary
    // search finds the end.
    const auto end =
        std::partition_point(order.begin() + static_cast<std::ptrdiff_t>(same), order.end(),
                             [&](uint32_t k) { return headwords[k].substr(0, h.size()) == h; });
    const auto count =
        static_cast<uint32_t>(end - (order.begin() + static_cast<std::ptrdiff_t>(same)));
    // Duplicates share one count: for A, AB, AB, AC, B, A gets 3 and both ABs get 0.
    for (; j < same; ++j) facts[order[j]].compounds = count;
  }
}

uint64_t HanziRankKey(const HanziFacts& facts, unsigned rules) {
  uint64_t key = 0;
  auto add = [&](unsigned rule, int bits, uint64_t value) {
    // The shift happens even for a rule that is off, so its bits stay zero and tie.
    key <<= bits;
    if (rules & rule) key |= value;
  };
  add(kHanziRankReference, 1, facts.reference ? 1 : 0);
  add(kHanziRankProperName, 1, facts.proper ? 1 : 0);
  add(kHanziRankCommonHanzi, 1, facts.rare_hanzi ? 1 : 0);
  // Subtracting from the cap puts larger counts first: 3 compounds give 65532, none 65535.
  add(kHanziRankCompounds, 17, kMostCompounds - std::min(facts.compounds, kMostCompounds));
  add(kHanziRankSenseCount, 5, kMostSenses - std::min(facts.senses, kMostSenses));
  add(kHanziRankHeadwordLength, 24, std::min<uint32_t>(facts.headword, (1u << 24) - 1));
  return key;
}

}  // namespace dix::reader
