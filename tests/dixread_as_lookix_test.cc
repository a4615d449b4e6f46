// The C API answers as LOOKIX does: for a table of English, Chinese and
// pinyin queries on small dictionaries, without a frequency file, with one
// and with one that no longer fits, a caller of dixread.h that asks as
// LOOKIX asks gets the same lines in the same order, byte for byte, and the
// same warnings, suggestions and errors. On CC-CEDICT too when it is at
// hand.
#ifdef DIX_LOOKIX_PATH

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/format.h"
#include "lookix/lookix_error.h"
#include "lookix/lookix_messages.h"
#include "reader/dixread.h"
#include "tests/lookix_test_helpers.h"
#include "tests/test_support.h"

namespace dix::lookix_test {
namespace {

using test::Gb2312;

const std::string kFrequencyFixture = std::string(DIX_FIXTURES) + "/frequency/";

struct Query {
  const char* kind;  // LOOKIX's command: "word", "hanzi" or "pinyin"
  std::string text;  // UTF-8
  const char* only;  // --exact, --prefix, --contains, or nullptr
};

int GroupsOf(const Query& q) {
  const std::string only = q.only == nullptr ? "" : q.only;
  if (only == "--exact") return DIX_EQUAL;
  if (only == "--prefix") return DIX_PREFIX;
  if (only == "--contains") return DIX_CONTAINS;
  return q.kind == std::string("pinyin") ? DIX_EQUAL | DIX_PREFIX : DIX_ALL;
}

// What LOOKIX prints for `q` on the set in `dir`, worked out from what the
// C API gives a caller who asks as LOOKIX does: the frequency file beside
// the dictionary attached when it is there, the word limit it records, the
// dictionary checked whole before a Chinese lookup, the lines ranked.
Outcome AsTheLibraryAnswers(const ScratchDir& dir, const Query& q) {
  const bool forward = q.kind == std::string("word");
  const std::string dictionary = dir / "NUVRA.DIC";
  const std::string index = dir / (forward ? "WORDIX.DIC" : "HANZIX.DIC");
  dix_reader* opened = nullptr;
  EXPECT_EQ(dix_open(dictionary.c_str(), forward ? index.c_str() : nullptr,
                     forward ? nullptr : index.c_str(), &opened),
            DIX_OK);
  std::unique_ptr<dix_reader, void (*)(dix_reader*)> reader(opened, dix_close);
  if (test::Exists(dir / "FREQIX.DIC")) {
    dix_attach_frequencies(reader.get(), (dir / "FREQIX.DIC").c_str());
  }
  dix_cursor* c = nullptr;
  EXPECT_EQ(dix_cursor_open(reader.get(), &c), DIX_OK);
  std::unique_ptr<dix_cursor, void (*)(dix_cursor*)> cursor(c, dix_cursor_close);
  std::unique_ptr<dix_pinyin, void (*)(dix_pinyin*)> table(nullptr, dix_pinyin_close);

  Outcome said{lookix::kStatusOk, "", ""};
  const std::string text = q.kind == std::string("hanzi") ? Gb2312(q.text) : q.text;
  int code;
  if (forward) {
    const int recorded = dix_frequencies_word_limit(reader.get());
    code = dix_find_words(c, text.data(), text.size(),
                          recorded > 0 ? recorded : DIX_DEFAULT_WORD_LIMIT, DIX_RANKED);
  } else if (q.kind == std::string("hanzi")) {
    EXPECT_EQ(dix_check_dictionary(c, nullptr, nullptr, nullptr), DIX_OK);
    code = dix_find_hanzi(c, text.data(), text.size(), GroupsOf(q) | DIX_HANZI_RANKED);
  } else {
    dix_pinyin* made = nullptr;
    EXPECT_EQ(dix_pinyin_open(c, &made), DIX_OK);
    table.reset(made);
    code = dix_find_pinyin(c, made, text.data(), text.size(), GroupsOf(q));
  }
  // LOOKIX names a query it cannot take in its own words; the library's
  // reason for any other failure.
  if (code == DIX_EQUERY && !forward) {
    return {
        lookix::kStatusTrouble, "",
        Format(q.kind == std::string("hanzi") ? lookix::msg::kNotHanzi : lookix::msg::kNotPinyin,
               text)};
  }
  if (code != DIX_OK) {
    return {lookix::kStatusTrouble, "", Format(lookix::msg::kLibraryMessage, dix_cursor_errmsg(c))};
  }
  if (const char* why = dix_frequencies_warning(reader.get())) {
    said.err += Format(lookix::msg::kFrequenciesIgnored, why);
  }
  dix_line line;
  while ((code = dix_next(c, &line)) == DIX_ROW) {
    std::string bytes(line.bytes, line.available);
    // The rest of a line longer than dix_next hands out.
    bytes.resize(line.length);
    size_t got = 0;
    EXPECT_EQ(dix_read(c, line.offset + line.available, bytes.data() + line.available,
                       line.length - line.available, &got),
              DIX_OK);
    EXPECT_EQ(got, line.length - line.available);
    if (bytes.empty() || bytes.back() != '\n') bytes += '\n';
    said.out += bytes;
  }
  if (code != DIX_DONE) {
    return {lookix::kStatusTrouble, "", Format(lookix::msg::kLibraryMessage, dix_cursor_errmsg(c))};
  }
  if (!said.out.empty()) return said;
  said.status = lookix::kStatusNotFound;
  said.err += Format(lookix::msg::kNotFound, text);
  // Near spellings of one word, from the keywords under the lookup's limit.
  const bool one_word =
      forward && q.text.size() >= 2 &&
      q.text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") ==
          std::string::npos;
  if (one_word) {
    const int recorded = dix_frequencies_word_limit(reader.get());
    dix_keywords* set = nullptr;
    EXPECT_EQ(dix_keywords_open(c, recorded > 0 ? recorded : DIX_DEFAULT_WORD_LIMIT, &set), DIX_OK);
    const char* words[5];
    size_t found = 0;
    EXPECT_EQ(dix_suggest(set, text.data(), text.size(), DIX_SUGGEST_NEAR, words, 5, &found),
              DIX_OK);
    std::string near;
    for (size_t i = 0; i < found && i < 5; ++i) near += (i > 0 ? ", " : "") + std::string(words[i]);
    if (!near.empty()) said.err += Format(lookix::msg::kPerhaps, near);
    dix_keywords_close(set);
  }
  return said;
}

// LOOKIX's own answer, in raw GB2312 as the library hands lines out.
Outcome AsLookixAnswers(const ScratchDir& dir, const Query& q) {
  const std::string text = q.kind == std::string("hanzi") ? Gb2312(q.text) : q.text;
  const std::string dictionary = dir / "NUVRA.DIC";
  const std::string index = dir / (q.kind == std::string("word") ? "WORDIX.DIC" : "HANZIX.DIC");
  std::vector<const char*> args = {q.kind, text.c_str(), dictionary.c_str(), index.c_str(),
                                   "--raw"};
  if (q.only != nullptr) args.push_back(q.only);
  return RunLookixHere(RealFileSystem(), args);
}

void ExpectSameAnswers(const ScratchDir& dir, const std::vector<Query>& queries) {
  size_t found = 0;
  for (const Query& q : queries) {
    SCOPED_TRACE(std::string(q.kind) + " " + q.text + (q.only != nullptr ? q.only : ""));
    const Outcome library = AsTheLibraryAnswers(dir, q);
    const Outcome lookix = AsLookixAnswers(dir, q);
    EXPECT_EQ(library.status, lookix.status);
    EXPECT_EQ(library.out, lookix.out);
    EXPECT_EQ(library.err, lookix.err);
    if (!lookix.out.empty()) ++found;
  }
  // Most queries find lines: the answers compared are not only failures.
  EXPECT_GT(found, queries.size() / 2);
}

const std::vector<Query> kFixtureQueries = {
    {"word", "school", nullptr},
    {"word", "me", nullptr},
    {"word", "dog", nullptr},
    {"word", "house", nullptr},
    {"word", "money", nullptr},
    {"word", "cat", nullptr},
    {"word", "tai", nullptr},
    {"word", "to listen", nullptr},
    {"word", "school building", nullptr},
    {"word", "the", nullptr},
    {"word", "computr", nullptr},  // not found: a near spelling
    {"word", "xyzzy", nullptr},    // not found, nothing near
    {"word", "a", nullptr},        // nothing to look up
    {"hanzi", "学", nullptr},
    {"hanzi", "学", "--prefix"},
    {"hanzi", "校", "--contains"},
    {"hanzi", "狗", "--exact"},
    {"hanzi", "猫", nullptr},
    {"hanzi", "学校", nullptr},
    {"hanzi", "电脑", nullptr},
    {"hanzi", "书", nullptr},   // not found
    {"hanzi", "x/y", nullptr},  // no headword
    {"pinyin", "di", "--exact"},
    {"pinyin", "xiao", nullptr},
    {"pinyin", "xiao", "--exact"},
    {"pinyin", "xue2", "--prefix"},
    {"pinyin", "dian nao", nullptr},
    {"pinyin", "mao1", nullptr},
    {"pinyin", "zzz", nullptr},
    {"pinyin", "123", nullptr},  // no pinyin
};

class DixreadAsLookixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "NUVRA.DIC", ReadFile(kFrequencyFixture + "NUVRA.DIC"));
    WriteFile(dir_ / "words.txt", ReadFile(kFrequencyFixture + "words.txt"));
  }
  void BuildIndexes() {
    Build(dir_, test::WordixPath(), {});
    Build(dir_, test::HanzixPath(), {});
  }
  void MakeFrequencies() {
    const Outcome made = RunLookixProgram(dir_, {"frequencies", "words.txt"});
    ASSERT_EQ(made.status, 0) << made.err;
  }
  ScratchDir dir_;
};

TEST_F(DixreadAsLookixTest, WithoutAFrequencyFile) {
  // A line longer than dix_next hands out, found by a word in a later
  // piece of the forward builder's reads and by its headword, which sorts
  // last: the dictionary stays ordered.
  std::string senses;
  for (int i = 0; i < 700; ++i) senses += "/lantern " + std::to_string(i);
  WriteFile(dir_ / "NUVRA.DIC",
            ReadFile(dir_ / "NUVRA.DIC") + Gb2312("座") + " [zuo4] " + senses + "/festival/\n");
  BuildIndexes();
  std::vector<Query> queries = kFixtureQueries;
  queries.push_back({"word", "festival", nullptr});
  queries.push_back({"hanzi", "座", nullptr});
  queries.push_back({"pinyin", "zuo", nullptr});
  ExpectSameAnswers(dir_, queries);
}

TEST_F(DixreadAsLookixTest, WithAFrequencyFile) {
  BuildIndexes();
  MakeFrequencies();
  ExpectSameAnswers(dir_, kFixtureQueries);
}

TEST_F(DixreadAsLookixTest, WithAFrequencyFileThatNoLongerFits) {
  BuildIndexes();
  MakeFrequencies();
  // 猫 [mao1] /cat/ becomes 狗 [mao1] /cat/ at the same size: the record
  // there names 猫, which a lookup that ranks the line finds out.
  std::string d = ReadFile(dir_ / "NUVRA.DIC");
  d.replace(d.find(Gb2312("猫") + " [mao1]"), 2, Gb2312("狗"));
  WriteFile(dir_ / "NUVRA.DIC", d);
  BuildIndexes();
  ExpectSameAnswers(dir_, kFixtureQueries);
}

TEST_F(DixreadAsLookixTest, OnTheSampleAndHeadwordsWithoutHanzi) {
  WriteFile(dir_ / "NUVRA.DIC", SampleDictionary());
  BuildIndexes();
  ExpectSameAnswers(dir_, {{"word", "big", nullptr},
                           {"word", "to eat", nullptr},
                           {"hanzi", "大", nullptr},
                           {"hanzi", "电", "--prefix"},
                           {"pinyin", "da4", nullptr}});
  WriteFile(dir_ / "NUVRA.DIC", ReadFile(std::string(DIX_FIXTURES) + "/unslotted.dic"));
  BuildIndexes();
  ExpectSameAnswers(dir_, {{"word", "karaoke", nullptr},
                           {"hanzi", "T恤", nullptr},
                           {"hanzi", "3Q", nullptr},
                           {"hanzi", "卡", nullptr},
                           {"pinyin", "ka3", nullptr}});
}

#ifdef DIX_DICCONV_PATH
TEST_F(DixreadAsLookixTest, OnCcCedict) {
  const char* home = std::getenv("HOME");
  const std::string source = std::string(home != nullptr ? home : "") + "/.cache/dix/cedict_ts.u8";
  if (!test::Exists(source)) GTEST_SKIP() << "no " << source << " (scripts/fetch-cedict gets it)";
  ASSERT_EQ(test::RunProgram(DIX_DICCONV_PATH, {source, "NUVRA.DIC"}, dir_.path()).status, 0);
  BuildIndexes();
  ExpectSameAnswers(dir_, {{"word", "dog", nullptr},
                           {"word", "to run", nullptr},
                           {"word", "computer", nullptr},
                           {"word", "take", nullptr},
                           {"word", "recieve", nullptr},
                           {"hanzi", "不", nullptr},
                           {"hanzi", "学", "--prefix"},
                           {"hanzi", "电脑", nullptr},
                           {"hanzi", "中国", "--contains"},
                           {"pinyin", "ma", nullptr},
                           {"pinyin", "dian4 nao3", nullptr},
                           {"pinyin", "lv4", "--exact"}});
}
#endif

}  // namespace
}  // namespace dix::lookix_test

#endif  // DIX_LOOKIX_PATH
