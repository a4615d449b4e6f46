// The built WORDIX program on real files: the index bytes, what it prints,
// and how it ends when something is wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/builder_values.h"
#include "common/format.h"
#include "common/messages.h"
#include "tests/test_support.h"

namespace dix {
namespace {

using test::ListDir;
using test::ReadFile;
using test::RunProgram;
using test::ScratchDir;
using test::WriteFile;

const std::string kFixture = std::string(DIX_FIXTURES) + "/wordix/small.dic";

void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

/// A forward index laid out from its lists: 10000 table entries (slot
/// starts plus the bias, the last one marking the notice), then the slots of
/// keys 0..9998, then the notice.
std::string ForwardIndex(const std::map<int, std::vector<uint32_t>>& lists) {
  std::string table;
  std::string slots;
  for (int key = 0; key <= 9999; ++key) {
    PutLe32(table, 40000 + static_cast<uint32_t>(slots.size()) + kOffsetBias);
    if (key == 9999) break;
    auto it = lists.find(key);
    if (it == lists.end()) continue;
    for (uint32_t offset : it->second) {
      slots.push_back(static_cast<char>(offset & 0xFF));
      slots.push_back(static_cast<char>((offset >> 8) & 0xFF));
      slots.push_back(static_cast<char>((offset >> 16) & 0xFF));
    }
  }
  return table + slots + kForwardBuilder.trailer_notice();
}

/// Where two byte strings first differ, for a readable failure.
std::string FirstDifference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return "sizes " + std::to_string(got.size()) + " vs " + std::to_string(want.size()) +
         ", first difference at byte " + std::to_string(at);
}

std::string Banner(const std::string& index, const std::string& dictionary, int limit = 2) {
  return Format(msg::kForwardBanner, "WORDIX", index, dictionary, limit);
}

std::string Progress(const std::vector<int>& entries) {
  std::string out;
  for (size_t line = 0; line < entries.size(); ++line) {
    out += Format(msg::kProgress, entries[line], static_cast<int>(line));
  }
  return out;
}

TEST(WordixEndToEndTest, EmptyDictionary) {
  ScratchDir dir;
  WriteFile(dir / "empty.dic", "");
  auto run = RunProgram(test::WordixPath(), {"empty.dic", "out.dic"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, Banner("out.dic", "empty.dic") + Format(msg::kMaxLen, 0));

  const std::string index = ReadFile(dir / "out.dic");
  const std::string notice = kForwardBuilder.trailer_notice();
  ASSERT_EQ(index.size(), 40000 + notice.size());
  for (size_t k = 0; k < 10000; ++k) ASSERT_EQ(test::Le32(index, 4 * k), 40000 + kOffsetBias) << k;
  EXPECT_EQ(index.substr(40000), notice);
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"empty.dic", "out.dic"}));
  test::ExpectChecksOk(dir.path(), "empty.dic", "out.dic", "-");
}

TEST(WordixEndToEndTest, TrailerNoticeHasTheAgreedForm) {
  const std::string notice = kForwardBuilder.trailer_notice();
  EXPECT_EQ(notice.rfind("WORDIX.DIC", 0), 0u);
  EXPECT_NE(notice.find("1998"), std::string::npos);
  EXPECT_EQ(notice.find_first_of(std::string("\n\r\0", 3)), std::string::npos);
}

// tests/fixtures/wordix/small.dic, line by line (offset: line):
//     0: "# WORDIX test dictionary..."           ASCII, counted, skipped
//    53: HW [Zhong1 guo2] /China/Middle Kingdom/  china, middle, kingdom
//    95: HW [gou3] /dog/Dog/to go/                dog, dog again; "to go" is all stop words
//   121: HW [...] /big red dog/of China/          three words: nothing; china
//   168: DVD [D V D] /DVD/disc/                   ASCII headword: skipped
//   191: HW [Mei3 guo2] /U.S.A./the States/       three words: nothing; states
//   228: HW [jia1] /Jia/home/ CR LF               jia, home
//   250: HW [hong2] /red/                         red
//   267: HW [ke3 pa4] /dire/                      dire
//   289: HW [zai4] /in/at/                        in, at (stop words alone in their senses)
//   307: (empty line)
//   308: HW [mao1] /cat/ without line feed        never read as a line
// Keys, from the sum of (i XOR c) * (i OR c) modulo 9999:
//   dog 32600 -> 2603, jia 32600 -> 2603, in 22800 -> 2802, at 23236 -> 3238,
//   states 73347 -> 3354, china 54040 -> 4045, red 34443 -> 4446,
//   dire 44442 -> 4446, middle 65072 -> 5078, home 45131 -> 5135,
//   kingdom 78305 -> 8312 (and cat 33664 -> 3667 stays empty).
const std::map<int, std::vector<uint32_t>> kFixtureLists = {
    {2603, {95, 228}},  {2802, {289}}, {3238, {289}}, {3354, {191}}, {4045, {53, 121}},
    {4446, {250, 267}}, {5078, {53}},  {5135, {228}}, {8312, {53}},
};
// Keywords handed to the store before each of the 11 reads.
const std::vector<int> kFixtureProgress = {0, 0, 3, 5, 6, 6, 7, 9, 10, 11, 13};

TEST(WordixEndToEndTest, HandMadeDictionary) {
  ScratchDir dir;
  WriteFile(dir / "small.dic", ReadFile(kFixture));
  ASSERT_EQ(ReadFile(dir / "small.dic").size(), 323u) << "fixture changed; rework the tables";
  auto run = RunProgram(test::WordixPath(), {"small.dic", "small.idx"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, Banner("small.idx", "small.dic") + Progress(kFixtureProgress) +
                            Format(msg::kMaxLen, 6));

  const std::string got = ReadFile(dir / "small.idx");
  const std::string want = ForwardIndex(kFixtureLists);
  EXPECT_TRUE(got == want) << FirstDifference(got, want);
  EXPECT_EQ(got.size(), 40000 + 36 + kForwardBuilder.trailer_notice().size());
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"small.dic", "small.idx"}));
  test::ExpectChecksOk(dir.path(), "small.dic", "small.idx", "-");
}

TEST(WordixEndToEndTest, WordLimitOneOnTheFixture) {
  // Limit 1 drops the two-word senses "middle kingdom" and "of china";
  // "the states" and "big red dog" stay out as before.
  ScratchDir dir;
  WriteFile(dir / "small.dic", ReadFile(kFixture));
  auto run = RunProgram(test::WordixPath(), {"small.dic", "small.idx", "1"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, Banner("small.idx", "small.dic", 1) +
                            Progress({0, 0, 1, 3, 3, 3, 3, 5, 6, 7, 9}) + Format(msg::kMaxLen, 6));
  std::map<int, std::vector<uint32_t>> lists = {
      {2603, {95, 228}}, {2802, {289}},      {3238, {289}},
      {4045, {53}},      {4446, {250, 267}}, {5135, {228}},
  };
  const std::string got = ReadFile(dir / "small.idx");
  const std::string want = ForwardIndex(lists);
  EXPECT_TRUE(got == want) << FirstDifference(got, want);
  test::ExpectChecksOk(dir.path(), "small.dic", "small.idx", "-", 1);
}

// --- failures: a message on standard output and exit status 1 ---------------

TEST(WordixEndToEndTest, MissingDictionary) {
  ScratchDir dir;
  WriteFile(dir / "out.dic", "previous");
  auto run = RunProgram(test::WordixPath(), {"nothere.dic", "out.dic"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, Format(msg::kCantOpenForReading, "WORDIX", "nothere.dic"));
  EXPECT_EQ(ReadFile(dir / "out.dic"), "previous");
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"out.dic"});
}

TEST(WordixEndToEndTest, DictionaryThatIsNoRegularFile) {
  ScratchDir dir;
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  for (const char* name : {"folder", "pipe"}) {
    // Nobody writes to the pipe: opening it must not wait for a writer.
    auto run = RunProgram(test::WordixPath(), {name, "out.dic"}, dir.path(), [] { ::alarm(10); });
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.output, Format(msg::kNotRegularFile, "WORDIX", name)) << name;
  }
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"folder", "pipe"}));
}

TEST(WordixEndToEndTest, DictionaryOfSixteenMebibytesIsRefused) {
  ScratchDir dir;
  WriteFile(dir / "out.dic", "previous");
  WriteFile(dir / "big.dic", "");
  ASSERT_EQ(::truncate((dir / "big.dic").c_str(), 16777216), 0);
  auto run = RunProgram(test::WordixPath(), {"big.dic", "out.dic"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, Format(msg::kTooLarge, "WORDIX", "big.dic"));
  EXPECT_EQ(ReadFile(dir / "out.dic"), "previous");
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"big.dic", "out.dic"}));
}

TEST(WordixEndToEndTest, DictionaryJustBelowTheLimitIsRead) {
  // 16777215 zero bytes: 16400 reads of 1023 bytes, none an entry line,
  // then 15 bytes without a line feed that end the scan.
  ScratchDir dir;
  WriteFile(dir / "big.dic", "");
  ASSERT_EQ(::truncate((dir / "big.dic").c_str(), 16777215), 0);
  auto run = RunProgram(test::WordixPath(), {"big.dic", "out.dic"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, Banner("out.dic", "big.dic") + Progress(std::vector<int>(16400, 0)) +
                            Format(msg::kMaxLen, 0));
  EXPECT_EQ(ReadFile(dir / "out.dic"), ForwardIndex({}));
  test::ExpectChecksOk(dir.path(), "big.dic", "out.dic", "-");
}

TEST(WordixEndToEndTest, UnwritableIndexIsReportedAfterTheScan) {
  ScratchDir dir;
  WriteFile(dir / "small.dic", ReadFile(kFixture));
  auto run = RunProgram(test::WordixPath(), {"small.dic", "missing/out.dic"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, Banner("missing/out.dic", "small.dic") + Progress(kFixtureProgress) +
                            Format(msg::kCantOpenForWriting, "WORDIX", "missing/out.dic"));
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"small.dic"});
}

TEST(WordixEndToEndTest, FullDiskEndsWithWritingError) {
  if (!test::HaveFullDevice()) GTEST_SKIP() << "no /dev/full device here";
  ScratchDir dir;
  WriteFile(dir / "small.dic", ReadFile(kFixture));
  auto run =
      test::RunWritingToFullDevice(test::WordixPath(), {"small.dic", "/dev/full"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            Banner("/dev/full", "small.dic") + Progress(kFixtureProgress) + msg::kWritingError);
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"small.dic"});
}

}  // namespace
}  // namespace dix
