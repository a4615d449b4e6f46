/*
 * Cuts the query into runs of letters and picks the words to look up, with a second pass that lets
 * stop words in when the first finds none.
 */
#include "reader/query_words.h"

#include <algorithm>

#include "index_format/keywords.h"
#include "index_format/letter_runs.h"

namespace dix {

void TakeQueryApart(std::string_view lowered, std::vector<std::string_view>& runs,
                    std::vector<std::string_view>& words) {
  runs.clear();
  words.clear();
  ForEachLetterRun(lowered, [&](std::string_view run) { runs.push_back(run); });
  const auto add = [&](std::string_view run) {
    if (std::find(words.begin(), words.end(), run) == words.end()) words.push_back(run);
  };
  for (std::string_view run : runs) {
    if (run.size() >= 2 && (runs.size() == 1 || MayIndex(run))) add(run);
  }
  if (!words.empty()) return;
  for (std::string_view run : runs) {
    // "to" is dropped only while nothing is taken yet: of stop words alone, "to be" gives "be",
    // but "be to" gives both.
    if (run.size() >= 2 && !(words.empty() && run == "to" && runs.size() > 1)) add(run);
  }
}

}  // namespace dix
