// The cache of a set's recent definitions: what it keeps, what it refuses,
// and that it stays within its bound.
#include "lookixd/answer_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dix::lookixd {
namespace {

TEST(AnswerCacheTest, KeepsAnswersByDatabaseAndWord) {
  AnswerCache cache(1 << 20);
  cache.Put(AnswerCache::kDefinitions, 0, "dog", {"狗 [gou3] /dog/", "犬 [quan3] /dog/"});
  cache.Put(AnswerCache::kDefinitions, 1, "dog", {});  // an answer of no lines is one too
  cache.Put(2, 0, "dog", {"dogs"});  // the matches of a strategy are another answer
  struct Case {
    int what;
    size_t db;
    std::string word;
    bool kept;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, 0, "dog", true, {"before", "狗 [gou3] /dog/", "犬 [quan3] /dog/"}},
      {0, 1, "dog", true, {"before"}},
      {2, 0, "dog", true, {"before", "dogs"}},
      {1, 0, "dog", false, {"before"}},
      {0, 0, "Dog", false, {"before"}},
      {0, 0, "do", false, {"before"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out = {"before"};
    EXPECT_EQ(cache.Get(c.what, c.db, c.word, out), c.kept) << c.what << c.db << " " << c.word;
    EXPECT_EQ(out, c.lines) << c.db << " " << c.word;
  }
}

TEST(AnswerCacheTest, StaysWithinItsBoundAndRefusesHugeAnswers) {
  AnswerCache cache(16 * 1024);
  cache.Put(0, 0, "huge", {std::string(AnswerCache::kLargestAnswer, 'x')});
  std::vector<std::string> out;
  EXPECT_FALSE(cache.Get(0, 0, "huge", out));
  const std::vector<std::string> line = {std::string(100, 'y')};
  // (The words are made by append: GCC 12 warns of a false overlap in
  // "w" + std::to_string(i) at -O2, which -Werror makes an error.)
  const auto word = [](int i) { return std::string("w").append(std::to_string(i)); };
  for (int i = 0; i < 1000; ++i) cache.Put(0, 0, word(i), line);
  int kept = 0;
  for (int i = 0; i < 1000; ++i) {
    out.clear();
    if (cache.Get(0, 0, word(i), out)) {
      ++kept;
      EXPECT_EQ(out, line);
    }
  }
  // Each answer takes more than its 100 bytes; 16 KiB holds fewer than 164.
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 164);
}

}  // namespace
}  // namespace dix::lookixd
