// Pinyin through the reader library's C API: queries as learners type
// them, readings in tone marks, and lookups in a pinyin table ranked as a
// learner wants them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/dixread.h"
#include "tests/test_support.h"

namespace dix {
namespace {

using test::Gb2312;

std::string Utf8(const std::string& gb2312) {
  std::string out(gb2312.size() * 2 + 1, '\0');
  size_t written = 0;
  EXPECT_EQ(dix_to_utf8(gb2312.data(), gb2312.size(), out.data(), out.size(), &written), DIX_OK);
  out.resize(written);
  return out;
}

TEST(PinyinTest, QueriesAreNormalizedAsTheDictionaryWritesReadings) {
  const struct {
    std::string query;
    std::string normal;  // empty: not pinyin
  } cases[] = {
      {"dian nao", "dian nao"},
      {"diàn nǎo", "dian4 nao3"},
      {"diànnǎo", "dian4 nao3"},
      {"dian4nao3", "dian4 nao3"},
      {"dian4 nao3", "dian4 nao3"},
      {"diannao", "dian nao"},
      {"DIAN4 Nao3", "dian4 nao3"},
      {"  dian   nao  ", "dian nao"},
      {"lü", "lv"},
      {"lu:4", "lv4"},
      {"LU:4", "lv4"},
      {"lv4", "lv4"},
      {"nu\xCC\x88\xCC\x8C", "nv3"},  // u, combining diaeresis, combining caron
      {"di\xC3\xA0n", "dian4"},       // precomposed a-grave
      {"dia\xCC\x80n", "dian4"},      // a, combining grave
      {"n\xA8\xB7", "nv3"},           // GB2312's u-umlaut with caron
      {"xi'an", "xi an"},
      {"xi\xE2\x80\x99"
       "an",
       "xi an"},  // a typographic apostrophe
      {"xian", "xian"},
      {"fang'an", "fang an"},
      {"fangan", "fan gan"},  // as pinyin spells it without the apostrophe
      {"ma5", "ma5"},
      {"ma0", "ma5"},
      {"er2", "er2"},
      {"zhong-guo", "zhong guo"},
      {"", ""},
      {"   ", ""},
      {"4dian", ""},
      {"dian6", ""},
      {"dian, nao", ""},
      {"\xE7\x94\xB5\xE8\x84\x91", ""},  // hanzi
      {"ma\xFF", ""},
      {"ma\xC3", ""},  // a UTF-8 sequence cut short
      // Overlong forms of "a" and "à" are no letters (nor UTF-8).
      {"m\xE0\x81\xA1", ""},
      {"di\xE0\x83\xA0n", ""},
      {std::string(256, 'a'), ""},
  };
  for (const auto& c : cases) {
    char out[512];
    size_t written = 99;
    const int code =
        dix_pinyin_normalize(c.query.data(), c.query.size(), out, sizeof out, &written);
    if (c.normal.empty()) {
      EXPECT_EQ(code, DIX_EQUERY) << c.query;
      EXPECT_EQ(written, 0u) << c.query;
    } else {
      EXPECT_EQ(code, DIX_OK) << c.query;
      EXPECT_EQ(std::string(out, written), c.normal) << c.query;
    }
  }
  char small[4];
  size_t written;
  EXPECT_EQ(dix_pinyin_normalize("dian nao", 8, small, sizeof small, &written), DIX_ECONVERT);
  EXPECT_EQ(dix_pinyin_normalize(nullptr, 3, small, sizeof small, &written), DIX_EMISUSE);
}

TEST(PinyinTest, ReadingsComeInUtf8WithToneMarks) {
  // Where the marks go is tone_marks_test's; here what the C API adds: the
  // dictionary's GB2312 in, UTF-8 out.
  const struct {
    std::string reading;  // GB2312
    std::string marked;   // UTF-8
  } cases[] = {
      {"dian4 nao3", "diàn nǎo"},
      {"Ka3 er3 \xA1\xA4 Ma3", "Kǎ ěr · Mǎ"},  // a middle dot, in GB2312
      {"nu:3 er2", "nǚ ér"},
      {"", ""},
  };
  for (const auto& c : cases) {
    char out[256];
    size_t written = 0;
    ASSERT_EQ(dix_pinyin_marks(c.reading.data(), c.reading.size(), out, sizeof out, &written),
              DIX_OK)
        << c.reading;
    EXPECT_EQ(std::string(out, written), c.marked) << c.reading;
  }
  char small[3];
  size_t written;
  EXPECT_EQ(dix_pinyin_marks("nao3", 4, small, sizeof small, &written), DIX_ECONVERT);
}

// A dictionary of a few readings that learners confuse, made in UTF-8 here
// and written in GB2312.
const char* const kEntries[] = {
    "电 [dian4] /electric/",
    "电脑 [dian4 nao3] /computer/",
    "点 [dian3] /point/",
    "你好 [ni3 hao3] /hello/",
    "先 [xian1] /first/",
    "现 [xian4] /now/",
    "西安 [Xi1 an1] /Xi'an/",
    "方案 [fang1 an4] /plan/",
    "反感 [fan3 gan3] /dislike/",
    "绿 [lu:4] /green/",
    "路 [lu4] /road/",
    "吗 [ma5] /question particle/",
    "妈 [ma1] /mother/",
    "犸 [ma3] /mammoth/",
    "马 [Ma3] /surname Ma/",
    "马 [ma3] /horse/",
    "马上 [ma3 shang4] /at once/",
    "马路 [ma3 lu4] /street/",
    "麻 [ma2] /variant of 麻[ma2]/",
    "麻 [ma2] /hemp/",
    "卡拉OK [ka3 la1 O K] /karaoke/",
};

class PinyinTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dictionary = "# pinyin test\n# made here\n";
    for (const char* entry : kEntries) dictionary += Gb2312(entry) + "\n";
    // A header line that looks like an entry is still no entry.
    dictionary = Gb2312("马 [ma3] /header/") + "\n" + dictionary.substr(dictionary.find('\n') + 1);
    test::WriteFile(dir_ / "NUVRA.DIC", dictionary);
    ASSERT_EQ(test::RunProgram(test::HanzixPath(), {}, dir_.path()).status, 0);
    ASSERT_EQ(
        dix_open((dir_ / "NUVRA.DIC").c_str(), nullptr, (dir_ / "HANZIX.DIC").c_str(), &reader_),
        DIX_OK);
    ASSERT_EQ(dix_cursor_open(reader_, &cursor_), DIX_OK);
    ASSERT_EQ(dix_pinyin_open(cursor_, &table_), DIX_OK) << dix_cursor_errmsg(cursor_);
  }
  void TearDown() override {
    dix_pinyin_close(table_);
    dix_cursor_close(cursor_);
    dix_close(reader_);
  }

  // The lines found, each as "HEADWORD [reading]" in UTF-8 with "+" before
  // those of the prefix group; or the error code.
  std::vector<std::string> Find(const std::string& query, int groups = DIX_EQUAL) {
    const int code = dix_find_pinyin(cursor_, table_, query.data(), query.size(), groups);
    if (code != DIX_OK) return {"error " + std::to_string(code)};
    std::vector<std::string> lines;
    dix_line line;
    while ((code_ = dix_next(cursor_, &line)) == DIX_ROW) {
      std::string text = Utf8(std::string(line.bytes, line.available));
      text = text.substr(0, text.find(']') + 1);
      lines.push_back((line.group == DIX_PREFIX ? "+" : "") + text);
    }
    EXPECT_EQ(code_, DIX_DONE);
    return lines;
  }

  test::ScratchDir dir_;
  dix_reader* reader_ = nullptr;
  dix_cursor* cursor_ = nullptr;
  dix_pinyin* table_ = nullptr;
  int code_ = 0;
};

using Lines = std::vector<std::string>;

TEST_F(PinyinTableTest, EveryWayOfWritingAReadingFindsItsLines) {
  for (const char* query : {"dian nao", "diàn nǎo", "dian4nao3", "dian4 nao3", "diannao",
                            "Dian Nao", "dian4 nao", "diànnao", "dian-nao"}) {
    EXPECT_EQ(Find(query), Lines{"电脑 [dian4 nao3]"}) << query;
  }
  for (const char* query : {"lü", "lv", "lu:", "lü4", "lv4", "lu:4", "lǜ"}) {
    EXPECT_EQ(Find(query), Lines{"绿 [lu:4]"}) << query;
  }
  for (const char* query : {"ni hao", "nihao", "ni3hao3", "nǐ hǎo", "ni3 hao"}) {
    EXPECT_EQ(Find(query), Lines{"你好 [ni3 hao3]"}) << query;
  }
  EXPECT_EQ(Find("ka la o k"), Lines{"卡拉OK [ka3 la1 O K]"});
}

TEST_F(PinyinTableTest, TonesAndBoundariesTheQueryGivesMustBeTheLines) {
  const struct {
    const char* query;
    Lines lines;
  } cases[] = {
      {"dian3 nao3", {}},  // the tone of dian is 4
      {"dian3", {"点 [dian3]"}},
      {"dia nnao", {}},  // no syllable ends after "dia"
      {"dian4nao", {"电脑 [dian4 nao3]"}},
      {"lu", {"路 [lu4]"}},  // u is not u-umlaut
      {"xi'an", {"西安 [Xi1 an1]"}},
      {"xi an1", {"西安 [Xi1 an1]"}},
      {"xian4", {"现 [xian4]"}},
      {"ma5", {"吗 [ma5]"}},
      {"ma0", {"吗 [ma5]"}},
      {"ma4", {}},
      {"mao", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.query), c.lines) << c.query;
}

TEST_F(PinyinTableTest, LinesComeRankedAsALearnerWantsThem) {
  const struct {
    const char* query;
    int groups;
    Lines lines;
  } cases[] = {
      // Fewer syllables first: xian before xi'an.
      {"xian", DIX_EQUAL, {"先 [xian1]", "现 [xian4]", "西安 [Xi1 an1]"}},
      // Both spellings of fangan, in dictionary order.
      {"fangan", DIX_EQUAL, {"方案 [fang1 an4]", "反感 [fan3 gan3]"}},
      // The headword more entries begin with first (电: itself and 电脑).
      {"dian", DIX_EQUAL, {"电 [dian4]", "点 [dian3]"}},
      // Common words, then a second-level hanzi, then references, then names.
      {"ma",
       DIX_EQUAL,
       {"马 [ma3]", "麻 [ma2]", "吗 [ma5]", "妈 [ma1]", "犸 [ma3]", "麻 [ma2]", "马 [Ma3]"}},
      {"ma", DIX_PREFIX, {"+马上 [ma3 shang4]", "+马路 [ma3 lu4]"}},
      {"dian", DIX_EQUAL | DIX_PREFIX, {"电 [dian4]", "点 [dian3]", "+电脑 [dian4 nao3]"}},
      {"ni", DIX_PREFIX, {"+你好 [ni3 hao3]"}},
      {"ni", DIX_EQUAL, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.query, c.groups), c.lines) << c.query;
  // The two 麻 lines: the hemp first, the variant after.
  const Lines ma = Find("ma2");
  ASSERT_EQ(ma.size(), 2u);
  dix_line line;
  ASSERT_EQ(dix_find_pinyin(cursor_, table_, "ma2", 3, DIX_EQUAL), DIX_OK);
  ASSERT_EQ(dix_next(cursor_, &line), DIX_ROW);
  EXPECT_NE(std::string(line.bytes, line.available).find("hemp"), std::string::npos);
}

TEST_F(PinyinTableTest, WrongQueriesAndCallsAreRefused) {
  EXPECT_EQ(Find("电脑"), Lines{"error " + std::to_string(DIX_EQUERY)});
  EXPECT_EQ(Find("dian", 0), Lines{"error " + std::to_string(DIX_EMISUSE)});
  EXPECT_EQ(Find("dian", DIX_CONTAINS), Lines{"error " + std::to_string(DIX_EMISUSE)});
  EXPECT_EQ(dix_find_pinyin(cursor_, nullptr, "ma", 2, DIX_EQUAL), DIX_EMISUSE);
  // A table serves the reader it was made from, no other.
  dix_reader* other = nullptr;
  ASSERT_EQ(dix_open((dir_ / "NUVRA.DIC").c_str(), nullptr, (dir_ / "HANZIX.DIC").c_str(), &other),
            DIX_OK);
  dix_cursor* cursor = nullptr;
  ASSERT_EQ(dix_cursor_open(other, &cursor), DIX_OK);
  EXPECT_EQ(dix_find_pinyin(cursor, table_, "ma", 2, DIX_EQUAL), DIX_EMISUSE);
  EXPECT_NE(std::string(dix_cursor_errmsg(cursor)).find("another reader"), std::string::npos);
  dix_cursor_close(cursor);
  dix_close(other);
  EXPECT_EQ(dix_pinyin_open(cursor_, nullptr), DIX_EMISUSE);
  EXPECT_EQ(dix_pinyin_memory(nullptr), 0u);
  EXPECT_GT(dix_pinyin_memory(table_), 0u);
}

TEST_F(PinyinTableTest, ADictionaryChangedUnderTheTableIsAnErrorNotAWrongLine) {
  // Same size, another reading on the line the table has for dian4 nao3.
  std::string bytes = test::ReadFile(dir_ / "NUVRA.DIC");
  const size_t at = bytes.find("dian4 nao3");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 10, "dian3 nao3");
  test::WriteFile(dir_ / "NUVRA.DIC", bytes);
  EXPECT_EQ(Find("dian4 nao3"), Lines{"error " + std::to_string(DIX_EIO)});
  EXPECT_NE(std::string(dix_cursor_errmsg(cursor_)).find("changed"), std::string::npos);
  // Lines the change did not touch are still found.
  EXPECT_EQ(Find("ni hao"), Lines{"你好 [ni3 hao3]"});
}

}  // namespace
}  // namespace dix
