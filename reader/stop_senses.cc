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
  int words = 0;
  bool stops = true;
  bool any = false;
  ForEachLetterRun(sense, [&](std::string_view run) {
    ++words;
    if (run.size() < 2 || !stops) return;
    if (run.size() > kLongestStopWord) {
      stops = false;
      return;
    }
    char lower[kLongestStopWord];
    for (size_t i = 0; i < run.size(); ++i) lower[i] = LowerAscii(run[i]);
    stops = !MayIndex(std::string_view(lower, run.size()));
    any = true;
  });
  if (!stops || !any || words > word_limit) return false;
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
  const size_t end = std::min(line.find('\n'), line.size());
  while (at < end) {
    const size_t close = line.find_first_of("/\n", at + 1);
    // A sense the line does not close (a read cut short) is not indexed.
    if (close == std::string_view::npos || close > end) return false;
    if (Matches(line.substr(at + 1, close - at - 1), query, word_limit)) return true;
    at = close;
  }
  return false;
}

}  // namespace dix
