// The order in which an English lookup ranks the lines it found
// (DIX_RANKED): what a learner who types a gloss wants first. It uses only
// what the dictionary holds: the senses of the line and the lines after it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace dix::reader {

/// The rules, in the order they decide; a later one decides only between
/// lines the earlier ones leave equal. Dictionary order decides last.
enum RankRule : unsigned {
  /// A sense that is the query, first as typed, then with a leading "to",
  /// "a", "an" or "the" of either left aside ("eat" is "to eat"); notes in
  /// parentheses are no part of a sense ("to think (about)").
  kRankWholeSense = 1u << 0,
  /// The earlier the first sense that holds the query's words, the better:
  /// an entry's first sense is its main meaning.
  kRankSensePosition = 1u << 1,
  /// Lines whose headword begins more of the lines after it first: in a
  /// dictionary ordered by headword those are its compounds, and a word
  /// that makes many is an established one.
  kRankCompounds = 1u << 2,
  /// Headwords of GB2312's level-1 hanzi (the common ones) only first.
  kRankCommonHanzi = 1u << 3,
  /// Shorter headwords first.
  kRankHeadwordLength = 1u << 4,
  kAllRankRules = (1u << 5) - 1,
};

/// How a line's senses hold the query, best last.
enum class Whole { kNone, kArticle, kExact };

/// What the rules look at in one line. Senses that are a note alone
/// ("(literary)") count for no rule.
struct RankFacts {
  Whole whole = Whole::kNone;  ///< a sense is the query
  uint32_t position = 0;       ///< index of the first sense holding the words
  uint32_t compounds = 0;      ///< lines after it that begin with its headword
  bool rare_hanzi = false;
  uint32_t headword = 0;  ///< headword bytes
};

/// Most lines after a line that kRankCompounds counts: beyond that a word
/// is as established as can be told.
inline constexpr uint32_t kMostCompounds = 63;
/// Dictionary bytes after a line's start that kRankCompounds looks at.
inline constexpr uint32_t kCompoundBytes = 4096;

/// The facts of the line at the start of `text` (the dictionary's bytes
/// from the line's start on, up to kCompoundBytes of them; the line's
/// senses are compared without regard to case). `runs` are the query's runs
/// of letters in lower case, `words` those the index was asked for.
RankFacts RankFactsOf(std::string_view text, std::span<const std::string_view> runs,
                      std::span<const std::string_view> words);

/// A key that orders lines by the `rules` (RankRule bits): lower first.
uint64_t RankKey(const RankFacts& facts, unsigned rules);

}  // namespace dix::reader
