// The order in which a Chinese lookup ranks the lines of its prefix and
// contains groups (DIX_HANZI_RANKED): common words before names, variants
// and long compounds. It uses only what the lines found hold.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "reader/rank_fields.h"

namespace dix::reader {

/// The rules, in the order they decide; a later one decides only between
/// lines the earlier ones leave equal. Dictionary order decides last.
enum HanziRankRule : unsigned {
  /// Entries that only refer to another ("variant of ...", "see ...") last.
  kHanziRankReference = 1u << 0,
  /// Proper nouns (a reading that starts with a capital) after the rest.
  kHanziRankProperName = 1u << 1,
  /// RankFields::CommonHanzi.
  kHanziRankCommonHanzi = 1u << 2,
  /// Headwords that more of the group's headwords begin with first: a
  /// word many compounds are made of is established.
  kHanziRankCompounds = 1u << 3,
  /// RankFields::SenseCount.
  kHanziRankSenseCount = 1u << 4,
  /// RankFields::HeadwordLength.
  kHanziRankHeadwordLength = 1u << 5,
  /// RankFields::Frequency (with a frequency file).
  kHanziRankFrequency = 1u << 6,
  kAllHanziRankRules = (1u << 7) - 1,
  /// The rules DIX_HANZI_RANKED applies: those that earned their place in
  /// bench/hanzi_rank_bench. A capital in the reading marks names, but also
  /// 中国 [Zhong1 guo2] and its kin, so ranking names last put frequent
  /// words later; level-1 hanzi told nothing the compounds did not.
  kHanziRankRules =
      kHanziRankReference | kHanziRankCompounds | kHanziRankSenseCount | kHanziRankHeadwordLength,
  /// With a frequency file: the frequency right after the references.
  kHanziLearnerRules = kHanziRankRules | kHanziRankFrequency,
};

/// What the rules look at in one line; the compounds are those of its group.
struct HanziFacts : HeadwordFacts {
  bool reference = false;
  bool proper = false;
};

/// The facts of `line` (at least the reverse builder's read of it), but
/// for the compounds, which only the whole group tells.
HanziFacts HanziFactsOf(std::string_view line);

/// Sets facts[i].compounds: how many of `headwords` begin with
/// headwords[i] and are longer.
void CountCompounds(std::span<const std::string_view> headwords, std::span<HanziFacts> facts);

/// A key that orders lines by the `rules` (HanziRankRule bits): lower first.
uint64_t HanziRankKey(const HanziFacts& facts, unsigned rules);

}  // namespace dix::reader
