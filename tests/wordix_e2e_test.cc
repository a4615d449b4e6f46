// The built WORDIX program on real files: the index bytes and what it
// prints (its failures are in builder_failures_e2e_test.cc).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/messages.h"
#include "builder/builder_values.h"
#include "tests/expected_runs.h"
#include "tests/test_support.h"

namespace dix {
namespace {

using test::ForwardBanner;
using test::ForwardIndex;
using test::ListDir;
using test::ReadFile;
using test::RunProgram;
using test::ScratchDir;
using test::WriteFile;

/// Where two byte strings first differ, for a readable failure.
std::string FirstDifference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return "sizes " + std::to_string(got.size()) + " vs " + std::to_string(want.size()) +
         ", first difference at byte " + std::to_string(at);
}

TEST(WordixEndToEndTest, EmptyDictionary) {
  ScratchDir dir;
  WriteFile(dir / "empty.dic", "");
  auto run = RunProgram(test::WordixPath(), {"empty.dic", "out.dic"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ForwardBanner("out.dic", "empty.dic") + test::MaxLen(0));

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
const test::Lists kFixtureLists = {
    {2603, {95, 228}},  {2802, {289}}, {3238, {289}}, {3354, {191}}, {4045, {53, 121}},
    {4446, {250, 267}}, {5078, {53}},  {5135, {228}}, {8312, {53}},
};

TEST(WordixEndToEndTest, HandMadeDictionary) {
  ScratchDir dir;
  WriteFile(dir / "small.dic", ReadFile(test::WordixFixturePath()));
  ASSERT_EQ(ReadFile(dir / "small.dic").size(), 323u) << "fixture changed; rework the tables";
  auto run = RunProgram(test::WordixPath(), {"small.dic", "small.idx"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ForwardBanner("small.idx", "small.dic") +
                            test::ProgressLines(test::kWordixFixtureProgress) + test::MaxLen(6));

  const std::string got = ReadFile(dir / "small.idx");
  const std::string want = ForwardIndex(kFixtureLists);
  EXPECT_TRUE(got == want) << FirstDifference(got, want);
  EXPECT_EQ(got.size(), 40000 + 36 + kForwardBuilder.trailer_notice().size());
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"small.dic", "small.idx"}));
  test::ExpectChecksOk(dir.path(), "small.dic", "small.idx", "-");
}

TEST(WordixEndToEndTest, ADictionaryThatIsNoGb2312GetsAWarningFromEitherBuilder) {
  // A UTF-8 file given by mistake (CC-CEDICT before DICCONV): the index is
  // what it always was, but the run says what it was given. Offsets: the
  // two header lines are 17 bytes, the first UTF-8 entry 24.
  const std::string header = "# header\n# notes\n";
  const std::string utf8 = header + "中国 [zhong1 guo2] /China/\n狗 [gou3] /dog/\n";
  const std::string gb2312 = header + "\xD6\xD0\xB9\xFA [zhong1 guo2] /China/\n";
  struct Case {
    const char* what;
    std::string dictionary;
    long strange;  ///< entry lines that start with no GB2312 text
    long first;
  } cases[] = {
      {"a UTF-8 dictionary", utf8, 2, 17},
      {"one UTF-8 line among GB2312", gb2312 + "狗 [gou3] /dog/\n", 1, 44},
  };
  for (bool reverse : {false, true}) {
    const char* name = reverse ? "HANZIX" : "WORDIX";
    const char* program = reverse ? test::HanzixPath() : test::WordixPath();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.what);
      ScratchDir dir;
      WriteFile(dir / "d.dic", c.dictionary);
      auto run = RunProgram(program, {"d.dic", "d.idx"}, dir.path());
      EXPECT_EQ(run.status, 0);
      const std::string warning = Format(msg::kNotGb2312Warning, name, "d.dic", c.strange, c.first);
      EXPECT_EQ(test::Count(run.output, warning), 1) << run.output;
      // After the scan, before the summary.
      EXPECT_TRUE(test::EndsWith(run.output.substr(0, run.output.rfind("\nMAXLEN=")), warning))
          << run.output;
      test::ExpectChecksOk(dir.path(), "d.dic", reverse ? "-" : "d.idx", reverse ? "d.idx" : "-");
    }
    // GB2312 alone: nothing more than ever.
    ScratchDir dir;
    WriteFile(dir / "d.dic", gb2312);
    auto run = RunProgram(program, {"d.dic", "d.idx"}, dir.path());
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
  }
}

TEST(WordixEndToEndTest, WordLimitOneOnTheFixture) {
  // Limit 1 drops the two-word senses "middle kingdom" and "of china";
  // "the states" and "big red dog" stay out as before.
  ScratchDir dir;
  WriteFile(dir / "small.dic", ReadFile(test::WordixFixturePath()));
  auto run = RunProgram(test::WordixPath(), {"small.dic", "small.idx", "1"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, ForwardBanner("small.idx", "small.dic", 1) +
                            test::ProgressLines({0, 0, 1, 3, 3, 3, 3, 5, 6, 7, 9}) +
                            test::MaxLen(6));
  test::Lists lists = {
      {2603, {95, 228}}, {2802, {289}},      {3238, {289}},
      {4045, {53}},      {4446, {250, 267}}, {5135, {228}},
  };
  const std::string got = ReadFile(dir / "small.idx");
  const std::string want = ForwardIndex(lists);
  EXPECT_TRUE(got == want) << FirstDifference(got, want);
  test::ExpectChecksOk(dir.path(), "small.dic", "small.idx", "-", 1);
}

}  // namespace
}  // namespace dix
