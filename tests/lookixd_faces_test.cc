// DICT and HTTP answer from the same lookups: for each query, DEFINE's
// lines are the entries the search face finds, in the same order, whether
// the lines come from the cache or not; and a reloaded set never answers
// with the lines its predecessor left in the shared cache.
#ifdef DIX_LOOKIX_PATH

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "lookixd/answer_cache.h"
#include "lookixd/dix_dictionaries.h"
#include "lookixd/reload.h"
#include "tests/test_support.h"

namespace dix::lookixd {
namespace {

using test::ReadFile;
using test::RunProgram;
using test::WriteFile;

class FacesTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(ReadFile(std::string(DIX_FIXTURES) + "/lookixd.dic")); }

  /// Writes `dictionary` and its two indexes.
  void Build(const std::string& dictionary) {
    WriteFile(dir_ / "NUVRA.DIC", dictionary);
    ASSERT_EQ(RunProgram(test::WordixPath(), {"NUVRA.DIC", "WORDIX.DIC"}, dir_.path()).status, 0);
    ASSERT_EQ(RunProgram(test::HanzixPath(), {"NUVRA.DIC", "HANZIX.DIC"}, dir_.path()).status, 0);
  }

  ReloadableDictionaries::Opener Opener(std::shared_ptr<AnswerCache> cache) {
    return [this, cache] {
      return OpenDictionaries(dir_ / "NUVRA.DIC", dir_ / "WORDIX.DIC", dir_ / "HANZIX.DIC", cache);
    };
  }

  test::ScratchDir dir_;
};

/// The headwords DEFINE's lines begin with.
std::vector<std::string> DefinedHeadwords(const Dictionaries& set, size_t db,
                                          const std::string& word) {
  const Definition lines = set.Define(db, word);
  std::vector<std::string> headwords;
  for (std::string_view line : lines.lines) {
    if (line.find(" looked up as ") != std::string::npos) continue;  // the traditional's note
    headwords.emplace_back(line.substr(0, line.find(' ')));
  }
  return headwords;
}

TEST_F(FacesTest, DictAndHttpGiveTheSameEntries) {
  struct Case {
    size_t db;  // 0 en-zh, 1 zh-en
    std::string word;
    bool pinyin;  // the search face asks by reading
    size_t entries;
  };
  const Case cases[] = {
      {0, "great", false, 3}, {0, "capital city", false, 1}, {0, "Beijing", false, 2},
      {0, "the", false, 0},   {0, "length", false, 1},       {0, "nowhere", false, 0},
      {1, "电", false, 2},    {1, "电脑", false, 1},         {1, "北京", false, 1},
      {1, "電腦", false, 1},  {1, "dian4", true, 2},         {1, "dian nao", true, 1},
  };
  for (std::shared_ptr<AnswerCache> cache :
       {std::shared_ptr<AnswerCache>(), std::make_shared<AnswerCache>(1 << 20)}) {
    ReloadableDictionaries source(Opener(cache));
    const std::shared_ptr<const Dictionaries> set = source.Current();
    ASSERT_EQ(set->databases().size(), 2u);
    // Twice: the second time from the cache, when there is one.
    for (int round = 0; round < 2; ++round) {
      for (const Case& c : cases) {
        const std::string what = c.word + (cache ? " cached" : " uncached");
        std::vector<Entry> entries;
        bool more = false;
        if (c.pinyin) {
          set->LookupPinyin(c.word, Window{0, 100}, entries, more);
          std::erase_if(entries, [](const Entry& e) { return e.match != "equal"; });
        } else {
          set->Lookup(c.db, Strategy::kExact, c.word, Window{0, 100}, entries, more);
        }
        std::vector<std::string> searched;
        for (const Entry& entry : entries) searched.push_back(entry.headword);
        EXPECT_EQ(searched.size(), c.entries) << what;
        EXPECT_EQ(DefinedHeadwords(*set, c.db, c.word), searched) << what;
        // A page of one line is the first of them, and says more follow.
        std::vector<Entry> first;
        if (c.pinyin || c.entries == 0) continue;
        set->Lookup(c.db, Strategy::kExact, c.word, Window{0, 1}, first, more);
        ASSERT_EQ(first.size(), 1u) << what;
        EXPECT_EQ(first[0].offset, entries[0].offset) << what;
        EXPECT_EQ(more, c.entries > 1) << what;
      }
    }
  }
}

TEST_F(FacesTest, AReloadedSetDoesNotAnswerFromItsPredecessorsLookups) {
  const auto cache = std::make_shared<AnswerCache>(1 << 20);
  ReloadableDictionaries source(Opener(cache));
  const std::vector<std::string> great = DefinedHeadwords(*source.Current(), 0, "great");
  ASSERT_EQ(great.size(), 3u);
  std::vector<Entry> before;
  bool more = false;
  source.Current()->Lookup(1, Strategy::kExact, "电", Window{0, 10}, before, more);
  ASSERT_EQ(before.size(), 2u);

  // The same words in the new files, at other places and with a new line.
  std::string changed = ReadFile(dir_ / "NUVRA.DIC");
  const std::string added = "\xB0\xA1 [a1] /great/\n";  // 啊
  changed.insert(changed.find('\n', changed.find('\n') + 1) + 1, added);
  Build(changed);
  std::string error;
  ASSERT_TRUE(source.Reload(error)) << error;
  const std::vector<std::string> greater = DefinedHeadwords(*source.Current(), 0, "great");
  EXPECT_EQ(greater.size(), 4u);
  EXPECT_NE(std::find(greater.begin(), greater.end(), "啊"), greater.end());
  std::vector<Entry> after;
  source.Current()->Lookup(1, Strategy::kExact, "电", Window{0, 10}, after, more);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].offset, before[0].offset + added.size());
}

}  // namespace
}  // namespace dix::lookixd

#endif  // DIX_LOOKIX_PATH
