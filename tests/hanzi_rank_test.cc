// The ranking of the prefix and contains groups of Chinese lookups: each
// rule decides where the earlier ones leave lines equal, and a lookup ranks
// the same lines the same way in a dictionary of any order.
#include "reader/hanzi_rank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reader/dixread.h"
#include "tests/hanzi_lines.h"
#include "tests/test_support.h"

namespace dix::reader {
namespace {

TEST(HanziRankTest, EachRuleDecidesWhereTheEarlierOnesLeaveLinesEqual) {
  struct Case {
    const char* name;
    unsigned rule;
    HanziFacts better;
    HanziFacts worse;
  };
  // Facts: {rare_hanzi, compounds, senses, headword}, reference, proper.
  const Case cases[] = {
      {"reference",
       kHanziRankReference,
       {{true, 0, 1, 12}, false, false},
       {{false, 9, 5, 4}, true, false}},
      {"proper name",
       kHanziRankProperName,
       {{true, 0, 1, 12}, false, false},
       {{false, 9, 5, 4}, false, true}},
      {"common hanzi",
       kHanziRankCommonHanzi,
       {{false, 0, 1, 12}, false, true},
       {{true, 9, 5, 4}, false, true}},
      {"compounds",
       kHanziRankCompounds,
       {{false, 300, 1, 12}, false, false},
       {{false, 299, 5, 4}, false, false}},
      {"sense count",
       kHanziRankSenseCount,
       {{false, 3, 4, 12}, false, false},
       {{false, 3, 3, 4}, false, false}},
      {"headword length",
       kHanziRankHeadwordLength,
       {{false, 3, 4, 4}, false, false},
       {{false, 3, 4, 6}, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_LT(HanziRankKey(c.better, kAllHanziRankRules), HanziRankKey(c.worse, kAllHanziRankRules))
        << c.name;
    EXPECT_GE(HanziRankKey(c.better, kAllHanziRankRules & ~c.rule),
              HanziRankKey(c.worse, kAllHanziRankRules & ~c.rule))
        << c.name;
  }
}

TEST(HanziRankTest, FactsComeFromTheLineAndCompoundsFromTheGroup) {
  struct Case {
    const char* line;
    bool reference, proper, rare_hanzi;
    uint32_t senses, headword;
  };
  const Case cases[] = {
      {"\xB4\xF3\xD1\xA7 [da4 xue2] /university/college/CL:\xCB\xF9[suo3]/\n", false, false, false,
       3, 4},
      {"\xB4\xF3\xD1\xA7 [Da4 xue2] /the Great Learning/\r\n", false, true, false, 1, 4},
      {"\xD8\xBC [xx1] /variant of \xCA\xC7[shi4]/\n", true, false, true, 1, 2},
      {"\xB4\xF3 [da4] / big / / large /", false, false, false, 2, 2},
  };
  for (const Case& c : cases) {
    const HanziFacts f = HanziFactsOf(c.line);
    EXPECT_EQ(f.reference, c.reference) << c.line;
    EXPECT_EQ(f.proper, c.proper) << c.line;
    EXPECT_EQ(f.rare_hanzi, c.rare_hanzi) << c.line;
    EXPECT_EQ(f.senses, c.senses) << c.line;
    EXPECT_EQ(f.headword, c.headword) << c.line;
  }

  const std::string da = "\xB4\xF3", xue = "\xD1\xA7", sheng = "\xC9\xFA", zhong = "\xD6\xD0";
  const std::vector<std::string> heads = {da + xue, da + xue + sheng, zhong,
                                          da,       da + xue,         da + xue + zhong};
  std::vector<std::string_view> views(heads.begin(), heads.end());
  std::vector<HanziFacts> facts(heads.size());
  CountCompounds(views, facts);
  std::vector<uint32_t> counts;
  for (const HanziFacts& f : facts) counts.push_back(f.compounds);
  // The same headword twice is no compound of itself.
  EXPECT_EQ(counts, (std::vector<uint32_t>{2, 0, 0, 4, 2, 0}));
}

// 学 further on: the common words first, the university's long name, a
// variant and a name last; the same on the dictionary out of order.
TEST(HanziRankTest, ALookupRanksItsGroupsTheSameInAnyOrder) {
  const std::string xue = "\xD1\xA7";
  const std::vector<std::string> entries = {
      "\xB0\xA2\xBF\xA8\xB5\xCF\xD1\xC7\xB4\xF3\xD1\xA7 [A1 ka3 di2 ya4 Da4 xue2] /Acadia "
      "University/\n",                                                         // 阿卡迪亚大学
      "\xB4\xF3\xD1\xA7 [da4 xue2] /university/college/\n",                    // 大学
      "\xB4\xF3\xD1\xA7\xC9\xFA [da4 xue2 sheng1] /student/\n",                // 大学生
      "\xBB\xAF\xD1\xA7 [hua4 xue2] /chemistry/chemical/chemical science/\n",  // 化学
      "\xBB\xAF\xD1\xA7\xBC\xD2 [hua4 xue2 jia1] /chemist/chemical scientist/\n",  // 化学家
      "\xCA\xFD\xD1\xA7 [shu4 xue2] /mathematics/mathematical/\n",                 // 数学
      "\xCE\xC4\xD1\xA7 [wen2 xue2] /literature/\n",                               // 文学
      "\xD8\xBC\xD1\xA7 [yi4 xue2] /variant of \xCE\xC4\xD1\xA7/\n",               // a variant
      xue + " [xue2] /to learn/to study/\n",
      xue + "\xC9\xFA [xue2 sheng5] /student/schoolchild/\n",  // 学生
      xue + "\xC9\xFA\xBB\xE1 [xue2 sheng1 hui4] /student union/\n",
  };
  std::vector<std::string> ordered = entries;
  std::sort(ordered.begin(), ordered.end());
  std::vector<std::string> reversed(ordered.rbegin(), ordered.rend());

  std::vector<std::vector<std::string>> rankings;
  for (const auto& body : {ordered, reversed}) {
    std::string text = "# one\n# two\n";
    for (const std::string& e : body) text += e;
    test::ReverseSet set(text);
    ASSERT_TRUE(set.ok());
    dix_cursor* cursor = set.cursor();
    auto lines = test::HanziLines(cursor, xue, DIX_ALL | DIX_HANZI_RANKED);
    auto plain = test::HanziLines(cursor, xue, DIX_ALL);
    std::vector<std::string> heads;
    for (auto [offset, group] : lines) {
      heads.push_back(text.substr(offset, text.find(' ', offset) - offset));
    }
    rankings.push_back(heads);
    // The same lines in the same groups, only ordered otherwise.
    std::sort(lines.begin(), lines.end());
    std::sort(plain.begin(), plain.end());
    EXPECT_EQ(lines, plain);
  }
  const std::vector<std::string> want = {
      xue,
      xue + "\xC9\xFA",            // 学生: 学生会 is made of it
      xue + "\xC9\xFA\xBB\xE1",    // 学生会
      "\xBB\xAF\xD1\xA7",          // 化学: 化学家 is made of it; three senses
      "\xB4\xF3\xD1\xA7",          // 大学: 大学生 is made of it; two senses
      "\xCA\xFD\xD1\xA7",          // 数学: two senses, short
      "\xBB\xAF\xD1\xA7\xBC\xD2",  // 化学家: two senses
      "\xCE\xC4\xD1\xA7",          // 文学: one sense, short
      "\xB4\xF3\xD1\xA7\xC9\xFA",  // 大学生
      "\xB0\xA2\xBF\xA8\xB5\xCF\xD1\xC7\xB4\xF3\xD1\xA7",  // 阿卡迪亚大学: long
      "\xD8\xBC\xD1\xA7",                                  // refers to 文学
  };
  EXPECT_EQ(rankings[0], want);
  EXPECT_EQ(rankings[1], want);
}

}  // namespace
}  // namespace dix::reader
