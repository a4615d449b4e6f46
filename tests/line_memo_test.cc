// The lines a set keeps as it shows them: each offset finds its own form
// (however offsets meet in the table), the first form kept stays, a full
// memo says so rather than give another line's form, and threads that keep
// and find at once agree.
#include "lookixd/line_memo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace dix::lookixd {
namespace {

std::string FormOf(uint32_t offset) {
  return "line at " + std::to_string(offset);
}

TEST(LineMemoTest, EachOffsetFindsItsOwnForm) {
  const struct {
    const char* name;
    size_t lines;                   // room asked for
    std::vector<uint32_t> offsets;  // kept in this order
  } cases[] = {
      {"first line and neighbours", 100, {0, 1, 2, 3, 40, 41}},
      {"lines of a big file", 100, {7'000'000, 7'000'080, 6'999'920, 123'456}},
      {"more lines than room", 1, {}},
  };
  for (const auto& c : cases) {
    LineMemo memo(c.lines);
    std::vector<uint32_t> offsets = c.offsets;
    if (offsets.empty()) {
      for (uint32_t i = 0; i < 1000; ++i) offsets.push_back(i * 97);
    }
    for (uint32_t offset : offsets) EXPECT_FALSE(memo.Find(offset)) << c.name;
    size_t kept = 0;
    for (uint32_t offset : offsets) {
      const std::optional<std::string_view> form = memo.Keep(offset, FormOf(offset));
      if (!form) continue;  // no room: the caller shows its own
      ++kept;
      EXPECT_EQ(*form, FormOf(offset)) << c.name;
    }
    if (c.offsets.empty()) {
      EXPECT_LT(kept, offsets.size()) << c.name;
    } else {
      EXPECT_EQ(kept, offsets.size()) << c.name;
    }
    for (uint32_t offset : offsets) {
      const std::optional<std::string_view> form = memo.Find(offset);
      if (form) {
        EXPECT_EQ(*form, FormOf(offset)) << c.name << " " << offset;
      }
    }
    EXPECT_FALSE(memo.Find(5)) << c.name;
  }
}

TEST(LineMemoTest, TheFirstFormKeptStays) {
  LineMemo memo(10);
  const std::optional<std::string_view> first = memo.Keep(8, "first");
  ASSERT_TRUE(first);
  const std::optional<std::string_view> again = memo.Keep(8, "second");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->data(), first->data());
  EXPECT_EQ(*memo.Find(8), "first");
  // An empty form is a form too.
  EXPECT_EQ(memo.Keep(9, ""), std::string_view());
  EXPECT_TRUE(memo.Find(9));
  // An offset no line can have is not kept, and meets no other line.
  const uint32_t last = std::numeric_limits<uint32_t>::max();
  EXPECT_FALSE(memo.Keep(last, "none"));
  EXPECT_FALSE(memo.Find(last));
  EXPECT_EQ(*memo.Find(8), "first");
}

TEST(LineMemoTest, ThreadsThatKeepAndFindAtOnceAgree) {
  LineMemo memo(2000);
  constexpr int kThreads = 8;
  constexpr uint32_t kLines = 2000;
  std::vector<std::vector<const char*>> seen(kThreads, std::vector<const char*>(kLines));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (uint32_t i = 0; i < kLines; ++i) {
        // Each thread in its own order, so that they meet on every line.
        const uint32_t offset = ((i * 7 + static_cast<uint32_t>(t) * 131) % kLines) * 50;
        std::optional<std::string_view> form = memo.Find(offset);
        if (!form) form = memo.Keep(offset, FormOf(offset));
        seen[t][offset / 50] = form ? form->data() : nullptr;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (uint32_t line = 0; line < kLines; ++line) {
    ASSERT_NE(seen[0][line], nullptr) << line;
    EXPECT_EQ(*memo.Find(line * 50), FormOf(line * 50));
    EXPECT_EQ(memo.Find(line * 50)->data(), seen[0][line]);
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][line], seen[0][line]) << line;
  }
}

}  // namespace
}  // namespace dix::lookixd
