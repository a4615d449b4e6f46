#include "reader/word_rank.h"

#include <algorithm>
#include <iterator>

#include "index_format/letter_runs.h"
#include "index_format/lookup_headword.h"
#include "index_format/lower_case.h"
#include "reader/entry_traits.h"
#include "reader/rank_fields.h"

namespace dix::reader {
namespace {

/// Most senses kRankSensePosition tells apart: its field's largest.
constexpr uint32_t kMostPosition = 31;

bool IsArticle(std::string_view run) {
  return SameIgnoringAsciiCase(run, "to") || SameIgnoringAsciiCase(run, "a") ||
         SameIgnoringAsciiCase(run, "an") || SameIgnoringAsciiCase(run, "the");
}

/// Whether `sense` is a note alone, "(informal)": no meaning of its own.
bool IsNote(std::string_view sense) {
  while (!sense.empty() && (sense.back() == ' ' || sense.back() == '\r')) sense.remove_suffix(1);
  return !sense.empty() && sense.front() == '(' && sense.back() == ')';
}

/// The runs of letters of a sense outside its parentheses ("to think
/// (about)" has "to" and "think"), one after the other.
class PlainRuns {
 public:
  explicit PlainRuns(std::string_view sense) : sense_(sense) {}
  /// The next run, or an empty view after the last.
  std::string_view Next() {
    for (;;) {
      while (at_ < sense_.size() && !IsAsciiLetter(sense_[at_])) {
        if (sense_[at_] == '(') ++depth_;
        if (sense_[at_] == ')' && depth_ > 0) --depth_;
        ++at_;
      }
      const size_t from = at_;
      while (at_ < sense_.size() && IsAsciiLetter(sense_[at_])) ++at_;
      if (depth_ == 0 || from == at_) return sense_.substr(from, at_ - from);
    }
  }

 private:
  std::string_view sense_;
  size_t at_ = 0;
  int depth_ = 0;
};

/// The query's runs that a sense must have: without a leading article
/// when there are more.
std::span<const std::string_view> QueryRuns(std::span<const std::string_view> runs) {
  return runs.size() > 1 && IsArticle(runs.front()) ? runs.subspan(1) : runs;
}

/// Whether `sense` has the runs `runs` (QueryRuns), in order and nothing
/// else, a leading article and what its parentheses hold left aside. The
/// sense's runs are found one at a time: most senses differ at the first.
bool IsQuery(std::string_view sense, std::span<const std::string_view> runs) {
  PlainRuns sense_runs(sense);
  std::string_view run = sense_runs.Next();
  if (IsArticle(run)) {
    // An article with nothing after it is a run like any other.
    const std::string_view second = sense_runs.Next();
    if (!second.empty()) run = second;
  }
  size_t i = 0;
  while (!run.empty()) {
    if (i == runs.size() || !SameIgnoringAsciiCase(run, runs[i])) return false;
    ++i;
    run = sense_runs.Next();
  }
  return i == runs.size();
}

/// Whether `sense` holds every one of `words` as a run.
bool Holds(std::string_view sense, std::span<const std::string_view> words) {
  return std::all_of(words.begin(), words.end(), [&](std::string_view word) {
    LetterRuns sense_runs(sense);
    for (std::string_view run = sense_runs.Next(); !run.empty(); run = sense_runs.Next()) {
      if (SameIgnoringAsciiCase(run, word)) return true;
    }
    return false;
  });
}

uint32_t Compounds(std::string_view text, std::string_view headword, bool& cut) {
  // The lines after it that are longer and begin with it, up to the first
  // line of another: in a dictionary ordered by headword, CompoundsAt's
  // count, taken from the dictionary's own order as it is read (no list
  // of headwords to make). The same headword with another reading is
  // passed.
  uint32_t count = 0;
  size_t at = text.find('\n');
  cut = at == std::string_view::npos;
  while (at != std::string_view::npos && count < kMostCompounds) {
    const std::string_view next = text.substr(at + 1);
    const size_t end = next.find('\n');
    // Another headword ends them, even one cut off by the end of `text`;
    // a line of the headword cut off is not counted.
    if (next.size() >= headword.size() && !next.starts_with(headword)) break;
    if (end == std::string_view::npos) {
      cut = true;
      break;
    }
    if (!next.starts_with(headword)) break;
    const uint32_t length = LookupHeadwordLength(next);
    if (length > headword.size()) {
      ++count;
    } else if (length < headword.size()) {
      break;
    }
    at += 1 + end;
  }
  return count;
}

/// Whether `text` opens with a note that names a register of its own
/// ("(literary)", "(old) god of the land", "(Internet slang)").
bool NamesRegister(std::string_view text) {
  static constexpr std::string_view kRegisters[] = {
      "archaic",  "classical", "dialect",  "formal", "internet",
      "literary", "old",       "phonetic", "slang",  "tw",
  };
  if (text.empty() || text.front() != '(') return false;
  const std::string_view word = LetterRuns(text).Next();
  // The word must open the note: "(of old)" names none.
  if (word.data() != text.data() + 1) return false;
  return std::any_of(std::begin(kRegisters), std::end(kRegisters),
                     [&](std::string_view r) { return SameIgnoringAsciiCase(word, r); });
}

/// Whether `sense` holds every one of `words` as a run outside its
/// references: runs inside square brackets (a reading, "[tai2]") and the
/// "CL" of a classifier reference ("CL:台[tai2]") do not count.
bool HoldsOutside(std::string_view sense, std::span<const std::string_view> words) {
  return std::all_of(words.begin(), words.end(), [&](std::string_view word) {
    int depth = 0;
    for (size_t i = 0; i < sense.size();) {
      const char c = sense[i];
      if (!IsAsciiLetter(c)) {
        if (c == '[') ++depth;
        if (c == ']' && depth > 0) --depth;
        ++i;
        continue;
      }
      size_t j = i;
      while (j < sense.size() && IsAsciiLetter(sense[j])) ++j;
      const std::string_view run = sense.substr(i, j - i);
      const bool classifier = run == "CL" && j < sense.size() && sense[j] == ':';
      if (depth == 0 && !classifier && SameIgnoringAsciiCase(run, word)) return true;
      i = j;
    }
    return false;
  });
}

/// Whether the note `note` ("(...)") says its sense is of a register, a
/// dialect or a bound form, not of the common free word: its first word is
/// one that opens such notes, or it names a dialect or slang anywhere.
bool NoteMarks(std::string_view note) {
  static constexpr std::string_view kOpening[] = {
      "archaic",  "bound",    "cantonese", "classical", "dialect", "formal", "internet",
      "literary", "obsolete", "old",       "phonetic",  "slang",   "taiwan", "tw",
  };
  static constexpr std::string_view kAnywhere[] = {"dialect", "slang", "archaic", "literary"};
  LetterRuns runs(note);
  const std::string_view first = runs.Next();
  if (first.empty() || first.data() != note.data() + 1) return false;
  if (std::any_of(std::begin(kOpening), std::end(kOpening),
                  [&](std::string_view r) { return SameIgnoringAsciiCase(first, r); })) {
    return true;
  }
  for (std::string_view run = runs.Next(); !run.empty(); run = runs.Next()) {
    if (std::any_of(std::begin(kAnywhere), std::end(kAnywhere),
                    [&](std::string_view r) { return SameIgnoringAsciiCase(run, r); })) {
      return true;
    }
  }
  return false;
}

/// Whether a note inside `sense` marks it.
bool MarkedWithin(std::string_view sense) {
  for (size_t open = sense.find('('); open != std::string_view::npos;
       open = sense.find('(', open + 1)) {
    const size_t close = sense.find(')', open);
    if (close == std::string_view::npos) break;
    if (NoteMarks(sense.substr(open, close - open + 1))) return true;
  }
  return false;
}

/// Trimmed of spaces and a carriage return at the end.
std::string_view Trimmed(std::string_view sense) {
  while (!sense.empty() && (sense.back() == ' ' || sense.back() == '\r')) sense.remove_suffix(1);
  while (!sense.empty() && sense.front() == ' ') sense.remove_prefix(1);
  return sense;
}

/// The learner's facts of the senses of `senses` (the text after the
/// reading's "]").
void LearnerFacts(std::string_view senses, std::span<const std::string_view> words,
                  RankFacts& facts) {
  facts.plain_position = kMostPosition;
  facts.all_noted = true;
  facts.references_only = true;
  uint32_t position = 0;    // of the sense, counting real senses only
  std::string_view before;  // the note just before, if any
  bool found_noted = false;
  for (;;) {
    const size_t end = senses.find('/');
    const std::string_view sense = Trimmed(senses.substr(0, end));
    std::string_view rest =
        end == std::string_view::npos ? std::string_view() : senses.substr(end + 1);
    if (!sense.empty() && !IsNote(sense)) {
      if (HoldsOutside(sense, words)) {
        facts.references_only = false;
        // The next real sense, or the note right after this one.
        const std::string_view after = Trimmed(rest.substr(0, rest.find('/')));
        const bool noted = (IsNote(before) && NoteMarks(before)) || MarkedWithin(sense) ||
                           (IsNote(after) && NoteMarks(after));
        if (!noted) {
          facts.plain_position = std::min(position, kMostPosition);
          facts.all_noted = false;
          return;
        }
        if (!found_noted) {
          facts.plain_position = std::min(position, kMostPosition);
          found_noted = true;
        }
      }
      ++position;
    }
    if (!sense.empty()) before = IsNote(sense) ? sense : std::string_view();
    if (end == std::string_view::npos) break;
    senses = rest;
  }
}

}  // namespace

CompoundCount CompoundsOf(std::string_view text) {
  const std::string_view line = text.substr(0, text.find('\n'));
  CompoundCount count;
  count.compounds = Compounds(text, line.substr(0, LookupHeadwordLength(line)), count.cut);
  return count;
}

RankFacts RankFactsOf(std::string_view text, std::span<const std::string_view> runs,
                      std::span<const std::string_view> words, bool learner,
                      const CompoundCount* known) {
  RankFacts facts;
  const std::string_view line = text.substr(0, text.find('\n'));
  const uint32_t length = LookupHeadwordLength(line);
  const std::string_view headword = line.substr(0, length);
  facts.headword = length;
  // Symbols and ASCII are no common hanzi either.
  facts.rare_hanzi = !AllFirstLevel(headword);
  // The learner's rules do not count them (word_rank.h).
  if (!learner && known != nullptr) {
    facts.compounds = known->compounds;
    facts.cut = known->cut;
  } else if (!learner) {
    facts.compounds = Compounds(text, headword, facts.cut);
  }

  facts.position = kMostPosition;
  const size_t at = line.find(']', 1);
  if (at == std::string_view::npos) return facts;
  const std::string_view all_senses = line.substr(at + 1);
  std::string_view senses = all_senses;
  const std::span<const std::string_view> query = QueryRuns(runs);
  bool holding = false;
  std::string_view previous;  // the note just before, if any
  // The first sense that holds the words, the note before it and the
  // sense after it, for the learner's facts.
  std::string_view first, first_before, first_after;
  bool want_after = false;
  for (;;) {
    const size_t end = senses.find('/');
    const std::string_view sense = senses.substr(0, end);
    const bool blank = sense.find_first_not_of(" \r") == std::string_view::npos;
    const bool note = !blank && IsNote(sense);
    if (want_after && !blank) {
      first_after = sense;
      want_after = false;
    }
    if (!blank && !note) {
      if (!holding && Holds(sense, words)) {
        facts.position = std::min(facts.senses, kMostPosition);
        // The learner's rules read the notes themselves.
        facts.marked = !learner && (NamesRegister(previous) || NamesRegister(sense));
        holding = true;
        first = sense;
        first_before = previous;
        want_after = true;
      }
      if (!facts.whole && IsQuery(sense, query)) facts.whole = true;
      ++facts.senses;
    }
    if (!blank) previous = note ? sense : std::string_view();
    if (end == std::string_view::npos) break;
    senses.remove_prefix(end + 1);
  }
  if (learner) {
    // Mostly the first sense that holds the words decides alone: no
    // reference in it, no note that marks it before, in or after it.
    const bool plain =
        holding &&
        std::none_of(first.begin(), first.end(), [](char c) { return c == '[' || c == ':'; }) &&
        !(IsNote(first_before) && NoteMarks(first_before)) && !MarkedWithin(first) &&
        !(IsNote(Trimmed(first_after)) && NoteMarks(Trimmed(first_after)));
    if (plain) {
      facts.plain_position = facts.position;
    } else {
      LearnerFacts(all_senses, words, facts);
    }
  }
  return facts;
}

uint64_t RankKey(const RankFacts& facts, unsigned rules) {
  if (rules & kRankFrequency) {
    // A segmented corpus counts a character alone wherever it stands
    // apart, bound form or not: a quarter of its count weighs against words.
    const int frequency = facts.headword == 2 && facts.frequency > 0
                              ? std::max(1, facts.frequency - 24)
                              : facts.frequency;
    return RankFields(rules)
        .Later(kRankWholeSense, !facts.whole)
        .Later(kRankNotedSense, facts.all_noted)
        .Later(kRankSensePosition, facts.plain_position > 0)
        .Frequency(kRankFrequency, static_cast<uint64_t>(frequency))
        .CommonHanzi(kRankCommonHanzi, facts)
        .SenseCount(kRankSenseCount, facts)
        .HeadwordLength(kRankHeadwordLength, facts)
        .key();
  }
  return RankFields(rules)
      .Later(kRankWholeSense, !facts.whole)
      .Fewer(kRankSensePosition, 5, facts.position)
      .Later(kRankPlainSense, facts.marked)
      .CommonHanzi(kRankCommonHanzi, facts)
      .More(kRankCompounds, 3, DoublingScale(facts.compounds))
      .SenseCount(kRankSenseCount, facts)
      .HeadwordLength(kRankHeadwordLength, facts)
      .key();
}

}  // namespace dix::reader
