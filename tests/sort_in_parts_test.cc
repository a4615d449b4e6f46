// A sort split over threads gives the one order std::sort gives, however
// many parts it is cut into: every part sorted and every run merged in,
// the odd ones left at the end of a round too.
#include "base/sort_in_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace dix {
namespace {

using Item = std::pair<uint32_t, uint32_t>;  // a key with few values, a tie breaker

std::vector<Item> Shuffled(size_t count, uint32_t keys, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Item> items;
  for (uint32_t i = 0; i < count; ++i) items.emplace_back(random() % keys, i);
  std::shuffle(items.begin(), items.end(), random);
  return items;
}

TEST(SortInPartsTest, TheOrderOfOneSortInAnyNumberOfParts) {
  struct Case {
    const char* name;
    std::vector<Item> items;
  };
  std::vector<Item> descending;
  for (uint32_t i = 0; i < 999; ++i) descending.emplace_back(999 - i, i);
  std::vector<Item> sorted = Shuffled(1000, 7, 3);
  std::sort(sorted.begin(), sorted.end());
  const Case cases[] = {
      {"nothing", {}},
      {"one item", {{4, 0}}},
      {"fewer items than parts", Shuffled(3, 2, 1)},
      {"many equal keys", Shuffled(5000, 3, 2)},
      {"keys of their own", Shuffled(4099, 1u << 30, 4)},
      {"sorted the other way", descending},
      {"already sorted", sorted},
  };
  for (const Case& c : cases) {
    std::vector<Item> expected = c.items;
    std::sort(expected.begin(), expected.end());
    for (size_t parts = 1; parts <= 9; ++parts) {
      SCOPED_TRACE(std::string(c.name) + ", parts " + std::to_string(parts));
      std::vector<Item> got = c.items;
      SortInParts(got, parts, [](const Item& x, const Item& y) { return x < y; });
      EXPECT_EQ(got, expected);
    }
  }
}

}  // namespace
}  // namespace dix
