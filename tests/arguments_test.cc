// The forward builder's command line: the decimal parse of its numbers, the
// floors of the word limit and the report threshold, and the defaults.
#include "base/arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/format.h"
#include "base/messages.h"
#include "tests/test_support.h"

namespace dix {
namespace {

using test::ProgramResult;
using test::ReadFile;
using test::RunWordixInProcess;
using test::ScratchDir;
using test::WriteFile;

struct ParseCase {
  const char* text;
  int16_t expected;
};

TEST(ParseShortTest, DecimalPrefixCutToSixteenBits) {
  const ParseCase cases[] = {
      {"0", 0},          {"-3", -3},        {"abc", 0},       {"", 0},           {"+3x", 3},
      {"  3", 3},        {"\t3", 3},        {" \t -12", -12}, {"\n3", 0},        {"\v3", 0},
      {"+-3", 0},        {"- 3", 0},        {"3 4", 3},       {"007", 7},        {"65538", 2},
      {"-65538", -2},    {"65535", -1},     {"32767", 32767}, {"32768", -32768}, {"-32769", 32767},
      {"2147483648", 0}, {"4294967298", 2},
  };
  for (const ParseCase& c : cases)
    EXPECT_EQ(ParseShort(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ParseShortTest, LongDigitRunsWrapLikeTheirLowBits) {
  // Far beyond any machine integer: only the value modulo 2^16 survives.
  const char* text = "123456789012345678901234567890";
  unsigned long long low = 0;
  for (const char* p = text; *p; ++p) low = (low * 10 + static_cast<unsigned>(*p - '0')) % 65536;
  EXPECT_EQ(ParseShort(text), static_cast<int16_t>(static_cast<uint16_t>(low)));
}

std::string Banner(const std::string& index, const std::string& dictionary, int limit) {
  return Format(msg::kForwardBanner, "WORDIX", index, dictionary, limit);
}

struct LimitCase {
  const char* arg;
  int shown;
};

TEST(WordixArgumentsTest, WordLimitFloorInTheBanner) {
  ScratchDir dir;
  const std::string dic = dir / "empty.dic";
  const std::string idx = dir / "out.dic";
  WriteFile(dic, "");
  const LimitCase cases[] = {{"0", 1},   {"-3", 1},  {"abc", 1},   {"+3x", 3},
                             {"  3", 3}, {"\t3", 3}, {"65538", 2}, {"7", 7}};
  for (const LimitCase& c : cases) {
    ProgramResult run = RunWordixInProcess({dic, idx, c.arg});
    EXPECT_EQ(run.status, 0) << c.arg;
    EXPECT_EQ(run.output, Banner(idx, dic, c.shown) + Format(msg::kMaxLen, 0)) << c.arg;
  }
}

// The list of the key of "dog" (2603), read from a finished index.
std::vector<uint32_t> DogOffsets(const std::string& index) {
  return test::ForwardList(index, 2603);
}

TEST(WordixArgumentsTest, WordLimitDecidesWhichSensesCount) {
  ScratchDir dir;
  const std::string dic = dir / "dog.dic";
  const std::string idx = dir / "out.dic";
  WriteFile(dic, "\xb0\xa1 [r] /big red dog/\n");
  ASSERT_EQ(RunWordixInProcess({dic, idx}).status, 0);
  EXPECT_TRUE(DogOffsets(ReadFile(idx)).empty()) << "default limit 2";
  ASSERT_EQ(RunWordixInProcess({dic, idx, "+3x"}).status, 0);
  EXPECT_EQ(DogOffsets(ReadFile(idx)), std::vector<uint32_t>{0});
  ASSERT_EQ(RunWordixInProcess({dic, idx, "65538"}).status, 0);
  EXPECT_TRUE(DogOffsets(ReadFile(idx)).empty()) << "65538 reads as 2";
}

TEST(WordixArgumentsTest, DefaultsNameTheFilesInTheWorkingDirectory) {
  ScratchDir dir;
  test::ScopedChdir in(dir.path());
  WriteFile(dir / "NUVRA.DIC", "\xb0\xa1 [r] /dog/\n");
  // Arguments past the fourth are ignored.
  for (std::vector<std::string> args :
       {std::vector<std::string>{},
        std::vector<std::string>{"NUVRA.DIC", "WORDIX.DIC", "2", "0", "extra", "-9"}}) {
    if (test::Exists("WORDIX.DIC")) RealFileSystem().Remove("WORDIX.DIC");
    ProgramResult run = RunWordixInProcess(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, Banner("WORDIX.DIC", "NUVRA.DIC", 2) + Format(msg::kProgress, 0, 0) +
                              Format(msg::kMaxLen, 3));
    ASSERT_TRUE(test::Exists(dir / "WORDIX.DIC"));
    EXPECT_EQ(DogOffsets(ReadFile(dir / "WORDIX.DIC")), std::vector<uint32_t>{0});
  }
}

// 34 lines with "dog", then one with "dog dog" (the second add offers an
// offset already in the list), then one more "dog": the list of key 2603
// grows to 34 items before the 35th line.
struct ReportCase {
  std::optional<std::string> arg;  ///< fourth argument, when given
  std::optional<int> threshold;    ///< what it must turn into
};

class ReportThresholdTest : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportThresholdTest, ReportLinesAboveTheThreshold) {
  const ReportCase& c = GetParam();
  ScratchDir dir;
  const std::string dic = dir / "dogs.dic";
  const std::string idx = dir / "out.dic";
  const std::string one = "\xb0\xa1 [r] /dog/\n";      // 13 bytes
  const std::string two = "\xb0\xa1 [r] /dog dog/\n";  // 17 bytes
  std::string text;
  for (int i = 0; i < 34; ++i) text += one;
  text += two + one;
  WriteFile(dic, text);

  // What the run must print, from a plain model of the list's growth.
  std::string expected = Banner(idx, dic, 2);
  int length = 0;
  int entries = 0;
  int32_t offset = 0;
  for (int line = 0; line < 36; ++line) {
    expected += Format(msg::kProgress, entries, line);
    const int adds = line == 34 ? 2 : 1;
    for (int a = 0; a < adds; ++a) {
      if (c.threshold && length > *c.threshold) {
        expected += Format(msg::kForwardReport, offset, 2603, length, "dog");
      }
      if (a == 0) length += 3;  // the second "dog" of the line is already listed
      ++entries;
    }
    offset += line == 34 ? 17 : 13;
  }
  expected += Format(msg::kMaxLen, 108);

  std::vector<std::string> args = {dic, idx, "2"};
  if (c.arg) args.push_back(*c.arg);
  ProgramResult run = RunWordixInProcess(args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, expected);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, ReportThresholdTest,
                         testing::Values(ReportCase{std::nullopt, std::nullopt},
                                         ReportCase{"50", 100}, ReportCase{"0", 100},
                                         ReportCase{"-7", 100}, ReportCase{"100", 100},
                                         ReportCase{"102", 102}, ReportCase{"65638", 102}));

TEST(WordixArgumentsTest, FirstReportShowsLenOneHundredTwo) {
  // The worked case stated outright, so a wrong model above cannot hide it.
  ScratchDir dir;
  std::string text;
  for (int i = 0; i < 35; ++i) text += "\xb0\xa1 [r] /dog/\n";
  WriteFile(dir / "d.dic", text);
  ProgramResult run = RunWordixInProcess({dir / "d.dic", dir / "o.dic", "2", "50"});
  EXPECT_EQ(run.status, 0);
  // The 35th line starts at 34 * 13 = 442; "dog" hashes to 2603.
  const std::string report = Format(msg::kForwardReport, 442, 2603, 102, "dog");
  ASSERT_NE(run.output.find(report), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Add: "), run.output.find(report)) << "an earlier report line";
  EXPECT_EQ(run.output.find("Add: ", run.output.find(report) + 1), std::string::npos);
}

}  // namespace
}  // namespace dix
