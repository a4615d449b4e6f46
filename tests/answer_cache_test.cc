// The cache of recent lookups: what it keeps, what it refuses, and that it
// stays within its bound.
#include "lookixd/answer_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace dix::lookixd {
namespace {

std::shared_ptr<const FoundLines> LinesOf(std::vector<std::string> texts) {
  auto lines = std::make_shared<FoundLines>();
  uint32_t offset = 0;
  for (std::string& text : texts) {
    lines->lines.push_back({offset, 0, std::move(text)});
    offset += 100;
  }
  return lines;
}

TEST(AnswerCacheTest, KeepsLookupsByKey) {
  AnswerCache cache(1 << 20);
  cache.Put("1dog", LinesOf({"狗 [gou3] /dog/\n", "犬 [quan3] /dog/\n"}));
  cache.Put("2dog", LinesOf({}));  // a lookup that found nothing is one too
  const struct {
    std::string key;
    bool kept;
    size_t lines;
  } cases[] = {
      {"1dog", true, 2}, {"2dog", true, 0},  {"1Dog", false, 0},
      {"1do", false, 0}, {"3dog", false, 0},
  };
  for (const auto& c : cases) {
    const std::shared_ptr<const FoundLines> got = cache.Get(c.key);
    EXPECT_EQ(got != nullptr, c.kept) << c.key;
    if (got != nullptr) {
      EXPECT_EQ(got->lines.size(), c.lines) << c.key;
    }
  }
  EXPECT_EQ(cache.Get("1dog")->lines[1].line, "犬 [quan3] /dog/\n");
}

TEST(AnswerCacheTest, StaysWithinItsBoundAndRefusesHugeAnswers) {
  AnswerCache cache(16 * 1024);
  cache.Put("huge", LinesOf({std::string(AnswerCache::kLargestAnswer, 'x')}));
  EXPECT_EQ(cache.Get("huge"), nullptr);
  // (The words are made by append: GCC 12 warns of a false overlap in
  // "w" + std::to_string(i) at -O2, which -Werror makes an error.)
  const auto word = [](int i) { return std::string("w").append(std::to_string(i)); };
  for (int i = 0; i < 1000; ++i) cache.Put(word(i), LinesOf({std::string(100, 'y')}));
  int kept = 0;
  for (int i = 0; i < 1000; ++i) {
    if (const std::shared_ptr<const FoundLines> got = cache.Get(word(i))) {
      ++kept;
      EXPECT_EQ(got->lines.at(0).line, std::string(100, 'y'));
    }
  }
  // Each lookup takes more than its 100 bytes; 16 KiB holds fewer than 164.
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 164);
}

TEST(AnswerCacheTest, KeepsTheSubstringMatchesOfACommonHanzi) {
  // 不 in CC-CEDICT: 2081 lines of 87 bytes on average, which a burst of
  // MATCH ... substring asks for again and again; in the default cache.
  AnswerCache cache(8 << 20);
  cache.Put("zh-en 不", LinesOf(std::vector<std::string>(2081, std::string(86, 'x') + "\n")));
  const std::shared_ptr<const FoundLines> kept = cache.Get("zh-en 不");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->lines.size(), 2081u);
}

TEST(AnswerCacheTest, CountsWhatTheLinesKeptGrew) {
  // Each answer shown later takes 1000 bytes more than its lines: 16 KiB
  // holds no more than 16 of them.
  AnswerCache cache(16 * 1024);
  const auto word = [](int i) { return std::string("w").append(std::to_string(i)); };
  for (int i = 0; i < 1000; ++i) {
    const std::shared_ptr<const FoundLines> lines = LinesOf({std::string(100, 'y')});
    cache.Put(word(i), lines);
    cache.Grew(word(i), lines.get(), 1000);
  }
  int kept = 0;
  for (int i = 0; i < 1000; ++i) kept += cache.Get(word(i)) != nullptr;
  EXPECT_GT(kept, 0);
  EXPECT_LE(kept, 16);
}

// DEFINE's shown lines and MATCH's headwords are made once for a kept
// lookup, each apart, and counted with it; one whose making failed is made
// by the next query that wants it.
TEST(AnswerCacheTest, RendersKeptLinesOnceEachAndAgainAfterAFailure) {
  AnswerCache cache(16 * 1024);
  auto lines = std::make_shared<FoundLines>();
  lines->lines.push_back({0, 0, "a line\n"});
  lines->key = "key";
  cache.Put(lines->key, lines);
  int made = 0;
  bool fail = true;
  const auto make = [&](const std::vector<reader::Found>& found) {
    ++made;
    if (fail) throw std::runtime_error("no conversion");
    return std::vector<std::string>(found.size(), std::string(1000, 'r'));
  };
  const struct {
    const Rendering& rendering;
    bool fails;
    int made;  // makings so far
  } cases[] = {
      {lines->shown, true, 1},      {lines->shown, false, 2},     {lines->shown, false, 2},
      {lines->headwords, false, 3}, {lines->headwords, false, 3},
  };
  for (const auto& c : cases) {
    fail = c.fails;
    if (c.fails) {
      EXPECT_THROW(Rendered(&cache, *lines, c.rendering, make), std::runtime_error);
    } else {
      EXPECT_EQ(Rendered(&cache, *lines, c.rendering, make),
                std::vector<std::string>{std::string(1000, 'r')});
    }
    EXPECT_EQ(made, c.made);
  }
  // The two renderings count: sixteen such answers no longer fit.
  for (int i = 0; i < 16; ++i) {
    auto more = std::make_shared<FoundLines>();
    more->key = "more" + std::to_string(i);
    more->lines.push_back({0, 0, "a line\n"});
    cache.Put(more->key, more);
    Rendered(&cache, *more, more->shown, make);
    Rendered(&cache, *more, more->headwords, make);
  }
  int kept = 0;
  for (int i = 0; i < 16; ++i) kept += cache.Get("more" + std::to_string(i)) != nullptr;
  EXPECT_LT(kept, 16);
}

}  // namespace
}  // namespace dix::lookixd
