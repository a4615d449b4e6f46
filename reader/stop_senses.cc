#include "reader/stop_senses.h"

#include <algorithm>

#include "index_format/keywords.h"
#include "index_format/letter_runs.h"
#include "index_format/lower_case.h"

namespace dix {
namespace {

/// The longest stop word has four letters.
constexpr size_t kLongestStopWord = 4;

bool SameWord(std::string_view run, std::string_view lower) {
  return run.size() == lower.size() &&
         std::equal(run.begin(), run.end(), lower.begin(),
                    [](char a, char b) { return LowerAscii(a) == b; });
}

/// Whether `sense` is a sense of stop words that holds the query.
bool Matches(std::string_view sense, std::span<const std::string_view> query, int word_limit) {
  // Most senses hold a word too long for a stop word, or too many words:
  // they are given up at once.
  int words = 0;
  bool any = false;
  LetterRuns runs(sense);
  for (std::string_view run = runs.Next(); !run.empty(); run = runs.Next()) {
    if (++words > word_limit) return false;
    if (run.size() < 2) continue;
    if (run.size() > kLongestStopWord) return false;
    char lower[kLongestStopWord];
    for (size_t i = 0; i < run.size(); ++i) lower[i] = LowerAscii(run[i]);
    if (MayIndex(std::string_view(lower, run.size()))) return false;
    any = true;
  }
  if (!any) return false;
  return std::all_of(query.begin(), query.end(), [&](std::string_view word) {
    bool held = false;
    ForEachLetterRun(sense, [&](std::string_view run) { held = held || SameWord(run, word); });
    return held;
  });
}

}  // namespace

bool OnlyStopWords(std::span<const std::string_view> query) {
  return !query.empty() &&
         std::none_of(query.begin(), query.end(), [](std::string_view w) { return MayIndex(w); });
}

bool HoldsStopSense(std::string_view line, std::span<const std::string_view> query,
                    int word_limit) {
  size_t at = line.find('/');
  if (at == std::string_view::npos) return false;
  const size_t lf = line.find('\n');
  const size_t end = std::min(lf, line.size());
  while (at < end) {
    // Senses end at a "/" or at the line feed (searched for one byte at a
    // time: find_first_of would look each byte up in the set).
    const size_t close = std::min(line.find('/', at + 1), lf);
    // A sense the line does not close (a read cut short) is not indexed.
    if (close == std::string_view::npos) return false;
    if (Matches(line.substr(at + 1, close - at - 1), query, word_limit)) return true;
    at = close;
  }
  return false;
}

}  // namespace dix
