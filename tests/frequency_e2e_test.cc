// The frequency file end to end: LOOKIX frequencies makes it for a small
// dictionary whose lines each show one of the learner's rules; LOOKIX word,
// hanzi and pinyin rank by it when it is there and exactly as before when it
// is not; check refuses a damaged or mismatched one, and lookups ignore it
// with a warning.
#ifdef DIX_LOOKIX_PATH

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "index_format/frequency_layout.h"
#include "reader/dixread.h"
#include "tests/lookix_test_helpers.h"
#include "tests/test_support.h"

namespace dix::lookix_test {
namespace {

const std::string kFixture = std::string(DIX_FIXTURES) + "/frequency/";

class FrequencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "NUVRA.DIC", ReadFile(kFixture + "NUVRA.DIC"));
    WriteFile(dir_ / "words.txt", ReadFile(kFixture + "words.txt"));
    Build(dir_, test::WordixPath(), {});
    Build(dir_, test::HanzixPath(), {});
  }
  Outcome Lookix(const std::vector<std::string>& args) { return RunLookixProgram(dir_, args); }
  void Make() {
    const Outcome made = Lookix({"frequencies", "words.txt"});
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(made.out,
              "FREQIX.DIC: 24 of 24 entry lines with a frequency (24 words listed, 1 not in "
              "GB2312), word limit 2\n");
  }
  ScratchDir dir_;
};

struct Lookup {
  std::vector<std::string> args;
  std::string without;  // the lines, in order, without a frequency file
  std::string with;     // and with the fixture's
};

// The headwords of LOOKIX's lines, one per line.
std::string Headwords(const std::string& out) {
  std::string heads;
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find('\n', at);
    heads += out.substr(at, out.find(' ', at) - at) + " ";
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return heads;
}

const Lookup kLookups[] = {
    // Frequency, and "(bound form)" before the sense: 校 has compounds.
    {{"word", "school"}, "校 学校 学舍 ", "学校 校 学舍 "},
    // A dialect note before the sense marks it; position no longer decides.
    {{"word", "me"}, "阿拉 我 ", "我 阿拉 "},
    // Frequency between two whole first senses (犬 has more senses).
    {{"word", "dog"}, "犬 狗 ", "狗 犬 "},
    // A word only in a classifier's reading is no match.
    {{"word", "tai"}, "电脑 ", ""},
    // A character counts a quarter against a word: 房 is counted twice as often.
    {{"word", "house"}, "房 房子 ", "房子 房 "},
    // Past the first sense, frequency before the sense's place.
    {{"word", "money"}, "银子 钱 ", "钱 银子 "},
    // Another reading than the character's main one counts a sixteenth.
    {{"pinyin", "di", "--exact"}, "的 地 ", "地 的 "},
    // Chinese prefix: by frequency after the references.
    {{"hanzi", "学", "--prefix"}, "学校 学舍 学生 学者 ", "学生 学校 学者 学舍 "},
    // Pinyin: after the syllable count, frequency before compounds.
    {{"pinyin", "xiao", "--exact"}, "校 小 笑 ", "小 笑 校 "},
};

TEST_F(FrequencyTest, EachRuleRanksWithTheFileAndNothingChangesWithout) {
  std::vector<std::string> before;
  for (const Lookup& l : kLookups) before.push_back(Lookix(l.args).out);
  Make();
  for (size_t i = 0; i < std::size(kLookups); ++i) {
    const Lookup& l = kLookups[i];
    SCOPED_TRACE(l.args[1]);
    EXPECT_EQ(Headwords(before[i]), l.without);
    const Outcome with = Lookix(l.args);
    EXPECT_EQ(Headwords(with.out), l.with);
    EXPECT_EQ(with.status, l.with.empty() ? 1 : 0);
    // "-" leaves the file out: byte for byte what the lookup gave before.
    std::vector<std::string> none = l.args;
    none.insert(none.end(), {"--frequencies", "-"});
    EXPECT_EQ(Lookix(none).out, before[i]);
  }
  const Outcome check = Lookix({"check"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out,
            "WORDIX.DIC: OK\nHANZIX.DIC: OK\n"
            "FREQIX.DIC: OK, 24 of 24 entry lines with a frequency, word limit 2\n");
}

TEST_F(FrequencyTest, TheFileCarriesTheForwardIndexsWordLimit) {
  Build(dir_, test::WordixPath(), {"NUVRA.DIC", "W3.DIC", "3"});
  // "to listen to" has three words: only an index of limit 3 holds it.
  EXPECT_EQ(Lookix({"word", "listen", "NUVRA.DIC", "W3.DIC"}).status, 1);
  const Outcome made = Lookix({"frequencies", "words.txt", "NUVRA.DIC", "W3.DIC", "F3.DIC"});
  EXPECT_NE(made.out.find("word limit 3"), std::string::npos) << made.out << made.err;
  const Outcome found =
      Lookix({"word", "listen", "NUVRA.DIC", "W3.DIC", "--frequencies", "F3.DIC"});
  EXPECT_EQ(found.out, "\xE5\x90\xAC [ting1] /to listen to/\n");  // 听
  // An index that fits no limit makes no file.
  WriteFile(dir_ / "BAD.DIC", ReadFile(dir_ / "HANZIX.DIC"));
  EXPECT_EQ(Lookix({"frequencies", "words.txt", "NUVRA.DIC", "BAD.DIC", "F4.DIC"}).status, 2);
  EXPECT_FALSE(test::Exists(dir_ / "F4.DIC"));
}

// The headword of the first line dix_find_words ranks for `query`.
std::string FirstFor(dix_reader* reader, const std::string& query) {
  dix_cursor* cursor = nullptr;
  EXPECT_EQ(dix_cursor_open(reader, &cursor), DIX_OK);
  EXPECT_EQ(dix_find_words(cursor, query.data(), query.size(), 2, DIX_RANKED), DIX_OK);
  dix_line line;
  std::string head;
  if (dix_next(cursor, &line) == DIX_ROW) {
    head.assign(line.bytes, std::string_view(line.bytes, line.available).find(' '));
  }
  dix_cursor_close(cursor);
  return head;
}

TEST_F(FrequencyTest, CallersOfTheLibraryAttachCheckAndRankWithIt) {
  Make();
  const std::string fang = "\xB7\xBF", fangzi = "\xB7\xBF\xD7\xD3";  // 房, 房子
  const auto open = [&] {
    dix_reader* reader = nullptr;
    EXPECT_EQ(
        dix_open((dir_ / "NUVRA.DIC").c_str(), (dir_ / "WORDIX.DIC").c_str(), nullptr, &reader),
        DIX_OK);
    return reader;
  };
  dix_reader* reader = open();
  EXPECT_EQ(FirstFor(reader, "house"), fang);
  EXPECT_EQ(dix_attach_frequencies(reader, (dir_ / "FREQIX.DIC").c_str()), DIX_OK);
  EXPECT_EQ(dix_has_frequencies(reader), 1);
  EXPECT_EQ(dix_frequencies_word_limit(reader), 2);
  EXPECT_EQ(dix_frequencies_warning(reader), nullptr);
  dix_cursor* cursor = nullptr;
  ASSERT_EQ(dix_cursor_open(reader, &cursor), DIX_OK);
  EXPECT_EQ(dix_check_frequencies(cursor), DIX_OK);
  dix_cursor_close(cursor);
  EXPECT_EQ(FirstFor(reader, "house"), fangzi);
  dix_close(reader);

  // Not a frequency file, or none there: refused, and the ranking as before.
  reader = open();
  EXPECT_EQ(dix_attach_frequencies(reader, (dir_ / "words.txt").c_str()), DIX_EDAMAGED);
  EXPECT_EQ(dix_has_frequencies(reader), 0);
  ASSERT_NE(dix_frequencies_warning(reader), nullptr);
  EXPECT_NE(std::string(dix_frequencies_warning(reader)).find("no frequency file"),
            std::string::npos);
  EXPECT_EQ(FirstFor(reader, "house"), fang);
  EXPECT_EQ(dix_attach_frequencies(reader, (dir_ / "NONE.DIC").c_str()), DIX_EOPEN);
  dix_close(reader);
}

struct Fault {
  const char* name;
  // Changes the files of the scratch directory.
  void (*spoil)(const ScratchDir& dir);
  const char* check_says;  // in check's FREQIX.DIC line
  const char* query;       // a lookup that meets the fault
};

const Fault kFaults[] = {
    {"a byte of a record flipped",
     [](const ScratchDir& dir) {
       std::string f = ReadFile(dir / "FREQIX.DIC");
       f[f.size() - 3] ^= 0x01;
       WriteFile(dir / "FREQIX.DIC", f);
     },
     "is damaged: its checksum does not match its records", "dog"},
    {"records out of order, the checksums made again",
     [](const ScratchDir& dir) {
       std::string f = ReadFile(dir / "FREQIX.DIC");
       // The fixture's lines all lie in bucket 0: swap its first two records.
       const size_t at = kFrequencyHeaderBytes + 4 * 2;
       std::swap_ranges(f.begin() + at, f.begin() + at + 4, f.begin() + at + 4);
       FrequencyHeader h;
       ASSERT_EQ(GetFrequencyHeader(f, h), "");
       h.body_checksum = Checksum(std::string_view(f).substr(kFrequencyHeaderBytes));
       PutFrequencyHeader(reinterpret_cast<uint8_t*>(f.data()), h);
       WriteFile(dir / "FREQIX.DIC", f);
     },
     "is damaged: the records of bucket 0 are out of order", "dog"},
    {"cut short",
     [](const ScratchDir& dir) {
       std::string f = ReadFile(dir / "FREQIX.DIC");
       WriteFile(dir / "FREQIX.DIC", f.substr(0, f.size() - 4));
     },
     "is damaged: ", "dog"},
    {"no frequency file at all",
     [](const ScratchDir& dir) { WriteFile(dir / "FREQIX.DIC", ReadFile(dir / "words.txt")); },
     "is damaged: no frequency file", "dog"},
    {"made for another dictionary",
     [](const ScratchDir& dir) {
       WriteFile(dir / "NUVRA.DIC", ReadFile(dir / "NUVRA.DIC") + "\xD5\xE2 [zhe4] /this/\n");
       test::RunProgram(test::WordixPath(), {}, dir.path());
       test::RunProgram(test::HanzixPath(), {}, dir.path());
     },
     "was made for another dictionary", "dog"},
    {"the dictionary changed since, at the same size",
     [](const ScratchDir& dir) {
       // 猫 [mao1] /cat/ becomes 狗 [mao1] /cat/: the record there names 猫.
       std::string d = ReadFile(dir / "NUVRA.DIC");
       const size_t at = d.find("\xC3\xA8 [mao1]");
       d.replace(at, 2, "\xB9\xB7");
       WriteFile(dir / "NUVRA.DIC", d);
     },
     "does not fit dictionary NUVRA.DIC: its checksum differs", "cat"},
};

TEST_F(FrequencyTest, ADamagedOrMismatchedFileIsRefusedAndIgnored) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    SetUp();
    Make();
    fault.spoil(dir_);
    const Outcome check = Lookix({"check", "NUVRA.DIC", "-", "-", "FREQIX.DIC"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find(std::string("FREQIX.DIC: FAULT: Frequency file FREQIX.DIC ") +
                             fault.check_says),
              std::string::npos)
        << check.out << check.err;
    // The lookup ranks as without the file, and says so.
    const Outcome with = Lookix({"word", fault.query});
    const Outcome none = Lookix({"word", fault.query, "--frequencies", "-"});
    EXPECT_EQ(with.status, 0);
    EXPECT_EQ(with.out, none.out);
    EXPECT_NE(with.err.find("LOOKIX: WARNING: Frequency file FREQIX.DIC"), std::string::npos)
        << with.err;
    EXPECT_NE(with.err.find("; ranked without it\n"), std::string::npos) << with.err;
  }
}

}  // namespace
}  // namespace dix::lookix_test

#endif  // DIX_LOOKIX_PATH
