#include "reader/word_rank.h"

#include <algorithm>
#include <string>

#include "index_format/letter_runs.h"
#include "reader/headword.h"

namespace dix::reader {
namespace {

/// Most senses kRankSensePosition tells apart.
constexpr uint32_t kMostPosition = 31;

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameLower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (Lower(text[i]) != lower[i]) return false;
  }
  return true;
}

bool IsArticle(std::string_view run) {
  return SameLower(run, "to") || SameLower(run, "a") || SameLower(run, "an") ||
         SameLower(run, "the");
}

/// Whether `sense` is a note alone, "(informal)": no meaning of its own.
bool IsNote(std::string_view sense) {
  while (!sense.empty() && (sense.back() == ' ' || sense.back() == '\r')) sense.remove_suffix(1);
  return !sense.empty() && sense.front() == '(' && sense.back() == ')';
}

/// `sense` without what its parentheses hold ("to think (about)" is "to
/// think"), into `out`.
std::string_view WithoutNotes(std::string_view sense, std::string& out) {
  if (sense.find('(') == std::string_view::npos) return sense;
  out.clear();
  int depth = 0;
  for (char c : sense) {
    if (c == '(') ++depth;
    if (depth == 0) out.push_back(c);
    if (c == ')' && depth > 0) --depth;
  }
  return out;
}

/// Whether `sense` has the runs `runs`, in order and nothing else; with
/// `articles`, a leading article of either left aside.
bool IsQuery(std::string_view sense, std::span<const std::string_view> runs, bool articles) {
  if (articles && runs.size() > 1 && IsArticle(runs.front())) runs = runs.subspan(1);
  LetterRuns sense_runs(sense);
  std::string_view run = sense_runs.Next();
  std::string_view second = sense_runs.Next();
  size_t i = 0;
  if (articles && IsArticle(run) && !second.empty()) {
    run = second;
    second = sense_runs.Next();
  }
  while (!run.empty()) {
    if (i == runs.size() || !SameLower(run, runs[i])) return false;
    ++i;
    run = second;
    second = sense_runs.Next();
  }
  return i == runs.size();
}

/// Whether `sense` holds every one of `words` as a run.
bool Holds(std::string_view sense, std::span<const std::string_view> words) {
  return std::all_of(words.begin(), words.end(), [&](std::string_view word) {
    LetterRuns sense_runs(sense);
    for (std::string_view run = sense_runs.Next(); !run.empty(); run = sense_runs.Next()) {
      if (SameLower(run, word)) return true;
    }
    return false;
  });
}

uint32_t Compounds(std::string_view text, std::string_view headword) {
  uint32_t count = 0;
  size_t at = text.find('\n');
  while (at != std::string_view::npos && count < kMostCompounds) {
    const std::string_view next = text.substr(at + 1);
    const size_t end = next.find('\n');
    // A line cut off by the end of `text` is not counted.
    if (end == std::string_view::npos) break;
    if (next.substr(0, headword.size()) != headword) break;
    const uint32_t length = HeadwordLength(next);
    if (length > headword.size()) {
      ++count;
    } else if (length < headword.size()) {
      break;
    }  // else the same headword with another reading: the compounds follow it
    at += 1 + end;
  }
  return count;
}

}  // namespace

RankFacts RankFactsOf(std::string_view text, std::span<const std::string_view> runs,
                      std::span<const std::string_view> words) {
  RankFacts facts;
  const std::string_view line = text.substr(0, text.find('\n'));
  const uint32_t length = HeadwordLength(line);
  const std::string_view headword = line.substr(0, length);
  facts.headword = length;
  for (size_t i = 0; i + 1 < headword.size(); i += 2) {
    const auto lead = static_cast<uint8_t>(headword[i]);
    if (lead >= 0xA1 && (lead < 0xB0 || lead > 0xD7)) facts.rare_hanzi = true;
  }
  if (headword.empty() || static_cast<uint8_t>(headword[0]) < 0xA1) facts.rare_hanzi = true;
  facts.compounds = Compounds(text, headword);

  facts.position = kMostPosition;
  size_t at = line.find(']', 1);
  if (at == std::string_view::npos) return facts;
  std::string_view senses = line.substr(at + 1);
  uint32_t index = 0;
  bool first_found = false;
  std::string scratch;
  while (!senses.empty()) {
    const size_t end = senses.find('/');
    const std::string_view sense = senses.substr(0, end);
    if (sense.find_first_not_of(" \r") != std::string_view::npos && !IsNote(sense)) {
      if (!first_found && Holds(sense, words)) {
        facts.position = std::min(index, kMostPosition);
        first_found = true;
      }
      const std::string_view plain = WithoutNotes(sense, scratch);
      if (IsQuery(plain, runs, false)) {
        facts.whole = Whole::kExact;
      } else if (facts.whole == Whole::kNone && IsQuery(plain, runs, true)) {
        facts.whole = Whole::kArticle;
      }
      ++index;
    }
    if (end == std::string_view::npos) break;
    senses.remove_prefix(end + 1);
  }
  return facts;
}

uint64_t RankKey(const RankFacts& facts, unsigned rules) {
  uint64_t key = 0;
  auto add = [&](unsigned rule, uint64_t bits, uint64_t value) {
    key <<= bits;
    if (rules & rule) key |= value;
  };
  add(kRankWholeSense, 2, 2 - static_cast<uint64_t>(facts.whole));
  add(kRankSensePosition, 5, std::min(facts.position, kMostPosition));
  add(kRankCompounds, 6, kMostCompounds - std::min(facts.compounds, kMostCompounds));
  add(kRankCommonHanzi, 1, facts.rare_hanzi ? 1 : 0);
  add(kRankHeadwordLength, 24, std::min<uint32_t>(facts.headword, (1u << 24) - 1));
  return key;
}

}  // namespace dix::reader
