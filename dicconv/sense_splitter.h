// Senses written as the forward index reads them: one meaning per sense.
// Current CC-CEDICT puts synonyms into one sense ("to eat; to consume") and
// notes after a short gloss ("cat (CL:隻|只[zhi1])"); the index records only
// senses of a few words, so such a gloss would be found under none of them.
#pragma once

#include <string>
#include <string_view>

#include "dicconv/sense_rewriter.h"

namespace dix::dicconv {

struct SplitResult {
  std::string senses;    ///< "sense/sense", UTF-8
  unsigned changed = 0;  ///< bits 1 << Rewrite::kAlternatives, kNote, kLeadingNote,
                         ///< kContinuation
};

/// `senses` ("sense/sense", UTF-8) with
/// - the notes in parentheses that open the first sense before a short
///   gloss made a sense of their own, before the gloss ("(bound form)/up");
/// - each sense made of alternatives separated by "; " outside brackets,
///   parentheses and quotes given one sense per alternative, unless the
///   sense (still) opens with a note in parentheses: it may speak of all;
/// - each gloss of at most three words followed by notes in parentheses
///   given the gloss and each note as senses of their own, the note keeping
///   its parentheses, except a classifier note ("CL:...") which is written
///   bare as the dictionary writes classifier senses. A note of a word or
///   two that only go on with the gloss ("please (do sth)") becomes a sense
///   after it too: the gloss alone is what a learner looks up.
/// Nothing else changes: no sense is dropped, no text within one rewritten.
SplitResult SplitSenses(std::string_view senses);

}  // namespace dix::dicconv
