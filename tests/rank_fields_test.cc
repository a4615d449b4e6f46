// The rank encoding every lookup shares, and its count of compounds.
#include "reader/rank_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dix::reader {
namespace {

TEST(RankFieldsTest, EarlierFieldsDecideAndLeftOutRulesDecideNothing) {
  const auto key = [](unsigned rules, bool late, uint64_t fewer, uint64_t more) {
    return RankFields(rules).Later(1, late).Fewer(2, 4, fewer).More(4, 4, more).key();
  };
  // The first field outweighs everything after it.
  EXPECT_LT(key(7, false, 15, 0), key(7, true, 0, 15));
  EXPECT_LT(key(7, false, 1, 0), key(7, false, 2, 15));
  EXPECT_LT(key(7, false, 1, 9), key(7, false, 1, 8));
  // Values past a field's largest count as the largest, not into the next.
  EXPECT_EQ(key(7, false, 99, 3), key(7, false, 15, 3));
  EXPECT_EQ(key(7, false, 1, 99), key(7, false, 1, 15));
  // Without its rule a field is equal for every line.
  EXPECT_EQ(key(5, false, 1, 3), key(5, false, 9, 3));
  EXPECT_EQ(key(6, true, 1, 3), key(6, false, 1, 3));
  EXPECT_EQ(RankFields(7).Later(1, true).Fewer(2, 30, 0).More(4, 33, 0).bits(), 64);
}

TEST(RankFieldsTest, CompoundsAreTheLongerHeadwordsThatBeginWithIt) {
  // Enough that the galloping search passes several of its steps.
  std::vector<std::string> heads = {"a", "b", "b", "bb"};
  for (int i = 0; i < 40; ++i) heads.push_back("bc" + std::to_string(100 + i));
  heads.push_back("c");
  heads.push_back("ca");
  std::vector<std::string_view> sorted(heads.begin(), heads.end());
  ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
  struct Case {
    size_t at;
    uint32_t most, compounds;
  };
  const Case cases[] = {
      {0, UINT32_MAX, 0},                        // "a" begins nothing after it
      {1, UINT32_MAX, 41}, {2, UINT32_MAX, 41},  // "b" again is no compound of itself
      {1, 7, 7},           {1, 41, 41},         {3, UINT32_MAX, 0},
      {4, UINT32_MAX, 0},  {44, UINT32_MAX, 1}, {45, UINT32_MAX, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompoundsAt(sorted, c.at, c.most), c.compounds) << sorted[c.at] << " " << c.most;
  }
  for (uint32_t count : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 127u}) {
    EXPECT_EQ(DoublingScale(count), count == 0 ? 0 : 32 - __builtin_clz(count)) << count;
  }
}

}  // namespace
}  // namespace dix::reader
