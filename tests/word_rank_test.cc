// Each rule of the English ranking, on a pair of lines it decides between.
#include "reader/word_rank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dix::reader {
namespace {

// One rule's trial: `better` must rank ahead of `worse` for `query`, and `rule` is the bit whose
// removal has to undo that. Both texts begin with the line being ranked; the lines behind it
// matter for counting compounds.
struct Case {
  const char* rule_name;
  unsigned rule;
  std::string query;   // lower case
  std::string better;  // the line and those after it
  std::string worse;
};

// Splits the query at spaces into runs, then drops "to", "a" and "the" to get the words: "to eat"
// gives the runs {to, eat} and the words {eat}. The views point into `query`, not into copies. Two
// spaces in a row would yield an empty run, which also passes into the words.
RankFacts Facts(const std::string& text, const std::string& query) {
  std::vector<std::string_view> runs;
  size_t i = 0;
  while (i < query.size()) {
    size_t j = query.find(' ', i);
    if (j == std::string::npos) j = query.size();
    runs.push_back(std::string_view(query).substr(i, j - i));
    // After the last run `j` is the query's size, so `i` lands one past it and the loop ends.
    i = j + 1;
  }
  std::vector<std::string_view> words;
  for (std::string_view run : runs) {
    if (run != "to" && run != "a" && run != "the") words.push_back(run);
  }
  return RankFactsOf(text, runs, words);
}

TEST(WordRankTest, EachRuleDecidesBetweenLinesTheOthersLeaveEqual) {
  const std::string a = "\xB0\xA1";  // level-1 hanzi
  // Same level and same length as `a`, so swapping the two as headwords gives neither the
  // common-hanzi nor the headword-length rule anything to decide.
  const std::string b = "\xB0\xA2";
  const std::string rare = "\xD8\xA1";  // level 2
  const Case cases[] = {
      {"whole sense", kRankWholeSense, "water", a + " [a] /water/\n", b + " [a] /salt water/\n"},
      {"whole sense, articles aside", kRankWholeSense, "eat", a + " [a] /to eat/\n",
       b + " [a] /eat up/\n"},
      {"whole sense, notes aside", kRankWholeSense, "think", b + " [a] /to think (about)/\n",
       a + " [a] /think tank/\n"},
      {"a note is no sense", kRankWholeSense, "person", b + " [a] /person/\n",
       a + " [a] /(person)/old person/\n"},
      {"sense position", kRankSensePosition, "great", b + " [a] /great/mighty/\n",
       a + " [a] /big/large/great/\n"},
      {"compounds", kRankCompounds, "eat",
       b + " [a] /to eat/\n" + b + a + " [a] /x/\n" + b + b + " [a] /y/\n",
       a + " [a] /to eat/\n" + a + " [b] /z/\n" + a + b + " [a] /w/\n" + b + " [a] /v/\n"},
      {"sense count", kRankSenseCount, "eat", b + " [a] /to eat/food/(formal)/\n",
       a + " [a] /to eat/(formal)/\n"},
      {"plain sense", kRankPlainSense, "you", b + " [a] /you/(informal)/\n",
       a + " [a] /(classical)/you/\n"},
      {"plain sense, a register opening it", kRankPlainSense, "you", b + " [a] /you/\n",
       a + " [a] /(Tw) you/\n"},
      {"plain sense, a sound only", kRankPlainSense, "this", b + " [a] /this/\n",
       a + " [a] /(phonetic)/this/\n"},
      {"common hanzi", kRankCommonHanzi, "big", b + " [a] /big/\n", rare + " [a] /big/\n"},
      {"headword length", kRankHeadwordLength, "big", b + " [a] /big/\n", a + a + " [a] /big/\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule_name);
    const RankFacts better = Facts(c.better, c.query);
    const RankFacts worse = Facts(c.worse, c.query);
    // The lower key ranks first. Together with the check below, this shows that the rule's own bit
    // is what puts the better line ahead.
    EXPECT_LT(RankKey(better, kAllRankRules), RankKey(worse, kAllRankRules));
    // Without the rule the two are equal, or the other way round.
    EXPECT_GE(RankKey(better, kAllRankRules & ~c.rule), RankKey(worse, kAllRankRules & ~c.rule));
  }
}

TEST(WordRankTest, CompoundsAreTheLongerHeadwordsThatFollowWhole) {
  const std::string a = "\xB0\xA1";
  const std::string b = "\xB0\xA2";
  struct Count {
    std::string text;
    uint32_t compounds;
    bool cut;  // a longer text might count more
  };
  // `cut` tells whether the text ended before a different headword closed the group. In the fourth
  // row the unfinished line could be a compound, so it is not counted and `cut` is true. In the
  // last row the line of `b` is unfinished too, but its headword already ends the group, so `cut`
  // is false.
  const Count counts[] = {
      {a + " [a] /x/\n" + a + b + " [a] /y/\n" + a + a + " [a] /z/\n", 2, true},
      // Another reading of the same headword between them.
      {a + " [a] /x/\n" + a + " [b] /y/\n" + a + b + " [a] /z/\n", 1, true},
      // Another headword ends them; a line cut off is not counted.
      {a + " [a] /x/\n" + b + " [a] /y/\n" + a + b + " [a] /z/\n", 0, false},
      {a + " [a] /x/\n" + a + b + " [a] /y", 0, true},
      {a + " [a] /x/", 0, true},
      {a + " [a] /x/\n" + a + b + " [a] /y/\n" + b + " [a] /z", 1, false},
  };
  for (const Count& c : counts) {
    const RankFacts facts = Facts(c.text, "x");
    EXPECT_EQ(facts.compounds, c.compounds) << c.text;
    EXPECT_EQ(facts.cut, c.cut) << c.text;
  }
}

}  // namespace
}  // namespace dix::reader
