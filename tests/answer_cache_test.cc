// The cache of recent lookups: what it keeps, what it refuses, and that it
// stays within its bound.
#include "lookixd/answer_cache.h"

#include <gtest/gtest.h>

#include <memory>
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

}  // namespace
}  // namespace dix::lookixd
