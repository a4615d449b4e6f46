// English queries of stop words alone ("take", "to go"): how they are taken
// apart and which senses answer them.
#include "reader/stop_senses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/query_words.h"

namespace dix {
namespace {

TEST(QueryWordsTest, StopWordsAreAskedForOnlyWhenNothingElseIs) {
  const struct {
    std::string query;  // lower case
    std::vector<std::string_view> words;
  } cases[] = {
      {"to eat", {"eat"}},   {"to run to the hills", {"run", "hills"}},
      {"take", {"take"}},  // one word: as a sense of one word is indexed
      {"to take", {"take"}}, {"go out", {"go", "out"}},
      {"to to", {}},         {"to", {"to"}},
      {"a-b c", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> runs, words;
    TakeQueryApart(c.query, runs, words);
    EXPECT_EQ(words, c.words) << c.query;
  }
}

TEST(StopSensesTest, ASenseOfStopWordsWithinTheLimitHoldingTheQueryAnswers) {
  const std::vector<std::string_view> take = {"take"};
  const std::vector<std::string_view> go_out = {"go", "out"};
  const struct {
    std::string line;
    const std::vector<std::string_view>* query;
    int limit;
    bool holds;
  } cases[] = {
      {"X [na2] /to hold/to take/\n", &take, 2, true},
      {"X [na2] /To Take/\n", &take, 2, true},
      {"X [na2] /take/\n", &take, 2, true},
      {"X [na2] /to take part/\n", &take, 3, false},  // "part" is no stop word
      {"X [na2] /to take off/\n", &take, 2, false},   // three words
      {"X [na2] /to take off/\n", &take, 3, true},
      {"X [na2] /to take a/\n", &take, 3, true},  // one letter is no word
      {"X [na2] /to go out/\n", &go_out, 3, true},
      {"X [na2] /to go/out/\n", &go_out, 3, false},   // one sense must hold both
      {"X [take] /to hold/\n", &take, 2, false},      // the reading is no sense
      {"X [na2] /to hold/to take", &take, 2, false},  // a sense not closed
      {"X [na2] /retake/\n", &take, 2, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HoldsStopSense(c.line, *c.query, c.limit), c.holds) << c.line << " " << c.limit;
  }
}

}  // namespace
}  // namespace dix
