// The order in which an English lookup ranks the lines it found
// (DIX_RANKED): what a learner who types a gloss wants first. It uses only
// what the dictionary holds: the senses of the line and the lines after it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "reader/rank_fields.h"

namespace dix::reader {

/// The rules, in the order they decide; a later one decides only between
/// lines the earlier ones leave equal. Dictionary order decides last.
enum RankRule : unsigned {
  /// A sense that is the query: its words in order and nothing else, a
  /// leading "to", "a", "an" or "the" of either and notes in parentheses
  /// left aside ("eat" is "to eat", "think" is "to think (about)").
  kRankWholeSense = 1u << 0,
  /// The earlier the first sense that holds the query's words, the better:
  /// an entry's first sense is its main meaning.
  kRankSensePosition = 1u << 1,
  /// Senses of the common language before those marked as of a register
  /// of their own: "(classical)", "(literary)", "(archaic)", "(old)",
  /// "(dialect)", "(Tw)", "(slang)", "(Internet slang)", "(formal)", and
  /// those of a character used for its sound only, "(phonetic)".
  kRankPlainSense = 1u << 2,
  /// RankFields::CommonHanzi.
  kRankCommonHanzi = 1u << 3,
  /// Headwords that begin more of the lines after them first, counted on a
  /// doubling scale (1, 2-3, 4-7, ...): in a dictionary ordered by headword
  /// those are its compounds, and a word that makes many is established.
  kRankCompounds = 1u << 4,
  /// RankFields::SenseCount.
  kRankSenseCount = 1u << 5,
  /// RankFields::HeadwordLength.
  kRankHeadwordLength = 1u << 6,
  kAllRankRules = (1u << 7) - 1,

  // With a frequency file the lookup ranks as a learner expects, by these
  // rules and in this order: kRankWholeSense, kRankNotedSense,
  // kRankSensePosition (whether the first plain sense that holds the words,
  // if any, is the entry's first: past that, how common the word is tells
  // more than which later sense it is), kRankFrequency (a one-character
  // headword a quarter of its count), kRankCommonHanzi, kRankSenseCount,
  // kRankHeadwordLength. The compounds, which the frequency outweighs (and
  // which favoured bound forms), decide nothing there: as a tie-break
  // after the frequency they changed one first answer of 1235 in the
  // learner benchmark, for the worse, and they cost a read after the line. And a line
  // whose senses hold the words only inside references ("CL:台[tai2]",
  // "see 好[hao3]") is no match (kRankReferencesAside).

  /// Lines with a sense that holds the words and bears no note of a
  /// register, a dialect or a bound form ("(bound form)", "(Wu dialect)",
  /// "(Internet slang)", "(archaic)"), in it, before it or after it, before
  /// those whose every such sense bears one.
  kRankNotedSense = 1u << 7,
  /// RankFields::Frequency.
  kRankFrequency = 1u << 8,
  /// Words inside a reading or a classifier reference are no match.
  kRankReferencesAside = 1u << 9,
  kLearnerRankRules = kRankWholeSense | kRankNotedSense | kRankSensePosition | kRankFrequency |
                      kRankCommonHanzi | kRankSenseCount | kRankHeadwordLength |
                      kRankReferencesAside,
};

/// What the rules look at in one line; the compounds are among the lines
/// after it. Senses that are a note alone ("(literary)") count for no rule.
struct RankFacts : HeadwordFacts {
  bool whole = false;     ///< a sense is the query
  uint32_t position = 0;  ///< index of the first sense holding the words
  bool marked = false;    ///< that sense, or the note before it, names a register
  /// `text` ended before the compounds were told: a longer text may count more.
  bool cut = false;

  // What the learner's rules look at (RankFactsOf with `learner`).
  /// Index of the first sense that holds the words outside references and
  /// bears no note, else of the first that holds them outside references.
  uint32_t plain_position = 0;
  bool all_noted = false;        ///< every sense that holds them bears a note
  bool references_only = false;  ///< the words stand only inside references
};

/// Most lines after a line that kRankCompounds counts.
inline constexpr uint32_t kMostCompounds = 127;
/// Dictionary bytes from a line's start that kRankCompounds looks at.
inline constexpr uint32_t kCompoundBytes = 8192;

/// What kRankCompounds counts of a line: RankFacts' `compounds` and `cut`.
struct CompoundCount {
  uint32_t compounds = 0;
  bool cut = false;
};

/// The compounds of the line at the start of `text`, as RankFactsOf counts
/// them from the same text. They depend on the dictionary's bytes alone,
/// so a caller that ranks the same lines again may keep them.
CompoundCount CompoundsOf(std::string_view text);

/// The facts of the line at the start of `text` (the dictionary's bytes
/// from the line's start on, up to kCompoundBytes of them; senses are
/// compared without regard to case). `runs` are the query's runs of
/// letters in lower case, `words` those the index was asked for.
/// `learner`: the learner's facts too (the frequency is the caller's).
/// `known`: the line's CompoundsOf, when the caller has them already.
RankFacts RankFactsOf(std::string_view text, std::span<const std::string_view> runs,
                      std::span<const std::string_view> words, bool learner = false,
                      const CompoundCount* known = nullptr);

/// A key that orders lines by the `rules` (RankRule bits): lower first.
/// With kRankFrequency among them, the learner's order of the rules.
uint64_t RankKey(const RankFacts& facts, unsigned rules);

}  // namespace dix::reader
