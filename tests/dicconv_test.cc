// DICCONV: CC-CEDICT-style UTF-8 in, the builders' GB2312 dictionary out.
// Expected GB2312 bytes are written out by hand from the GB2312 code table.
#ifdef DIX_DICCONV_PATH

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "dicconv/converter.h"
#include "dicconv/dicconv_run.h"
#include "tests/test_support.h"

namespace dix::dicconv {
namespace {

using dix::test::EndsWith;
using dix::test::Exists;
using dix::test::FaultyFileSystem;
using dix::test::HaveFullDevice;
using dix::test::ListDir;
using dix::test::ReadFile;
using dix::test::RunProgram;
using dix::test::RunWritingToFullDevice;
using dix::test::ScratchDir;
using dix::test::WriteFile;

// The path is compiled in by the build through DIX_DICCONV_PATH, the macro that also guards the
// whole test, so a build that doesn't define it has no DICCONV tests at all.
const char* Program() {
  return DIX_DICCONV_PATH;
}

// GB2312 codes of the characters the tests use.
const std::string kZhong = "\xD6\xD0";    // 中
const std::string kGuo = "\xB9\xFA";      // 国
const std::string kRen = "\xC8\xCB";      // 人
const std::string kA = "\xB0\xA1";        // 啊, the first hanzi of the table
const std::string kHao = "\xBA\xC3";      // 好
const std::string kNi = "\xC4\xE3";       // 你
const std::string kXue = "\xD1\xA7";      // 学
const std::string kSheng = "\xC9\xFA";    // 生
const std::string kZhi = "\xD6\xC6";      // 制
const std::string kGe = "\xB8\xF6";       // 个
const std::string kZhiOnly = "\xD6\xBB";  // 只
const std::string kDian = "\xB5\xE7";     // 电
const std::string kNao = "\xC4\xD4";      // 脑

// What Finish() writes above the entries when the input has neither a title comment nor a "#!
// license" line. InputConvertingTo() subtracts its length, so the size limit tests depend on this
// text byte for byte.
const std::string kPlainHeader =
    "# Chinese-English dictionary in GB2312, converted from UTF-8 by DICCONV\n"
    "# License: not stated in the input; the terms of its source apply\n";

/// The converted dictionary of `lines` (each without its line feed), run in
/// process.
std::string Convert(const std::vector<std::string>& lines, Converter& converter) {
  // Lines are numbered from 1, as the program reports them, so first_left_out() and
  // first_rewritten() give the 1-based position in `lines`, and 0 can stand for "none". A refused
  // line is recorded as a test failure but doesn't end the loop. Finish() comes last because the
  // result depends on the whole input. The caller owns `converter` and can read its counters
  // afterwards.
  long number = 0;
  for (const std::string& line : lines) {
    EXPECT_TRUE(converter.AddLine(line, ++number)) << "not UTF-8: " << line;
  }
  return converter.Finish();
}

// For tests that look at the text alone: the converter has its default settings, so senses are
// rewritten, and its counters go away with it.
std::string Convert(const std::vector<std::string>& lines) {
  Converter converter;
  return Convert(lines, converter);
}

/// The first two lines of `text`.
std::string Header(const std::string& text) {
  // With fewer than two line feeds `second` ends up as npos, and substr() then returns the whole
  // text rather than failing. Otherwise the second line feed is included, so the result can be
  // compared with complete header lines.
  size_t first = text.find('\n');
  size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
  return text.substr(0, second == std::string::npos ? second : second + 1);
}

// Runs the real program on the fixture and checks the three things it leaves behind: the
// dictionary, the printed report and the directory contents.
TEST(DicconvTest, ConvertsTheSampleInHeadwordOrder) {
  ScratchDir dir;
  auto result = RunProgram(
      Program(), {std::string(DIX_FIXTURES) + "/dicconv/sample.u8", dir / "out.dic"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.output;

  // 中 with [zhong4] stands before the line with [zhong1] in the input, and
  // so in the output: equal headwords keep their order, rewritten or not.
  const std::string expected =
      "# Sample CC-CEDICT-style dictionary for the DICCONV tests (2024-02-01): "
      "Chinese-English dictionary in GB2312, converted from UTF-8 by DICCONV\n"
      "# License: CC BY-SA 4.0\n" +
      kA + " [a1] /interjection/\n" +                                    // B0A1
      kGe + " [ge4] /individual/CL:" + kGe + "[ge4]/\n" +                // B8F6
      kHao + " [hao3] /good/\n" +                                        // BAC3
      kNi + kHao + " [ni3 hao3] /hello/\n" +                             // C4E3 BAC3
      kRen + " [ren2] /person/people/\n" +                               // C8CB
      kRen + " [ren2] /Bodo person/\n" +                                 // C8CB
      kXue + kSheng + " [xue2 sheng5] /student/\n" +                     // D1A7 C9FA
      kZhiOnly + " [zhi1] /classifier for birds/\n" +                    // D6BB
      kZhiOnly + " [zhi3] /only/variant of " + kZhiOnly + "[zhi3]/\n" +  // D6BB
      kZhong + " [zhong4] /to hit/(a target)/\n" +                       // D6D0
      kZhong + " [zhong1] /middle/centre/\n" +                           // D6D0
      kZhong + kGuo + " [Zhong1 guo2] /China/Middle Kingdom/\n";         // D6D0 B9FA
  // The whole file is compared, so header, order, encoding and line ends are covered at once. The
  // twelve entry lines here are the "Kept 12 entries" of the report below.
  EXPECT_EQ(ReadFile(dir / "out.dic"), expected);

  // The report is matched as one unbroken block, which also fixes the order of its lines. A line
  // whose count is 0 has no "(first on line ...)" part. The search allows other output before and
  // after the block.
  EXPECT_NE(
      result.output.find(
          "Kept          12 entries\n"
          "Rewrote        1 entries: cross-references to their simplified half (first on line 9)\n"
          "Rewrote        1 entries: traditional characters to their simplified partner (first on "
          "line 21)\n"
          "Rewrote        1 entries: typography to GB2312 or ASCII (first on line 22)\n"
          "Rewrote        0 entries: alternatives split into senses of their own\n"
          "Rewrote        1 entries: notes after a short gloss made senses of their own (first on "
          "line 11)\n"
          "Rewrote        0 entries: notes before a short gloss made a sense of their own\n"
          "Rewrote        0 entries: a word or two that go on with a short gloss made a sense "
          "after it\n"
          "Left out       1 headword not in GB2312 (first on line 12)\n"
          "Left out       0 reading not in GB2312\n"
          "Left out       1 senses not in GB2312 (first on line 23)\n"
          "Left out       0 longer than 1023 bytes in GB2312\n"
          "Left out       1 malformed (first on line 17)\n"
          "Skipped        8 comment and blank lines\n"),
      std::string::npos)
      << result.output;
  // The reported size is in bytes of the GB2312 output, header included, which is what size()
  // gives for the expected string.
  EXPECT_NE(result.output.find("Wrote " + (dir / "out.dic") + ": " +
                               std::to_string(expected.size()) + " bytes\n"),
            std::string::npos)
      << result.output;
  // The output must be the one file in the directory: a temporary file left over from writing
  // would show up here.
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"out.dic"});
}

// Byte order of the headwords expected here: "AA" starts with 0x41, 啊 with 0xB0 and 中 with 0xD6. 中
// is a prefix of 中国 and so comes before it, although 中国 is the first line of the input. The three
// 中 entries stay in the order first, second, third.
TEST(DicconvTest, OrdersByUnsignedHeadwordBytesKeepingInputOrderForEqualHeadwords) {
  // A sort of whole lines would put [a] before [zhong1]; a signed byte
  // compare would put the hanzi before the ASCII headword.
  std::string out = Convert({
      "中國 中国 [zhong1 guo2] /China/",
      "中 中 [zhong1] /first/",
      "啊 啊 [a1] /ah/",
      "AA制 AA制 [A A zhi4] /to go Dutch/",
      "中 中 [a] /second/",
      "中 中 [zhong1] /third/",
  });
  EXPECT_EQ(out, kPlainHeader + "AA" + kZhi + " [A A zhi4] /to go Dutch/\n" + kA + " [a1] /ah/\n" +
                     kZhong + " [zhong1] /first/\n" + kZhong + " [a] /second/\n" + kZhong +
                     " [zhong1] /third/\n" + kZhong + kGuo + " [zhong1 guo2] /China/\n");
}

TEST(DicconvTest, KeepsInputOrderForEqualHeadwordsInALargerInput) {
  // Enough entries that an unstable sort would mix them up.
  const std::string headwords[] = {"中", "人", "啊"};
  const std::string codes[] = {kZhong, kRen, kA};
  std::vector<std::string> lines;
  // The headwords take turns, so equal ones are never neighbours in the input and the sort has to
  // bring 100 entries of each together. The number in the sense records the input position: 啊 gets
  // n2, n5 and so on up to n299.
  for (int i = 0; i < 300; ++i) {
    lines.push_back(headwords[i % 3] + " " + headwords[i % 3] + " [x] /n" + std::to_string(i) +
                    "/");
  }
  std::string expected = kPlainHeader;
  // The indexes run backwards because the array lists the headwords in falling code order.
  // Starting at `h` and stepping by 3 picks out just the entries that the loop above gave to that
  // headword.
  for (int h : {2, 1, 0}) {  // 啊 B0A1, 人 C8CB, 中 D6D0
    for (int i = h; i < 300; i += 3) expected += codes[h] + " [x] /n" + std::to_string(i) + "/\n";
  }
  EXPECT_EQ(Convert(lines), expected);
}

// The line feed is not part of a line, but a carriage return can be, and it must not reach the
// output. Blanks between and after the parts are dropped, while a tab within a sense is kept as it
// stands. A sense of one blank, "/ /", still makes an entry, unlike the empty "//" in the next
// test.
TEST(DicconvTest, TakesEntriesApartLeniently) {
  // Blanks around the parts, a carriage return, a tab inside the senses.
  std::string out = Convert({
      "中 中 [zhong1]/a/",
      "中  中  [zhong1] \t /b/  ",
      "中 中 [zhong1] /c/\r",
      "中 中 [zhong1] /d\te/",
      "中 中 [zhong1] / /",
  });
  EXPECT_EQ(out, kPlainHeader + kZhong + " [zhong1] /a/\n" + kZhong + " [zhong1] /b/\n" + kZhong +
                     " [zhong1] /c/\n" + kZhong + " [zhong1] /d\te/\n" + kZhong +
                     " [zhong1] / /\n");
}

TEST(DicconvTest, LeavesOutAndCountsEachKindOfBadEntry) {
  // Output line: 中 (2) " [" (2) zhong1 (6) "] /" (3) senses "/\n" (2).
  const std::string fits(1023 - 15, 'a');
  // One letter more, 1009, gives a line of 1024 bytes, the shortest that has to be left out.
  const std::string too_long(1024 - 15, 'a');
  // Each row is one bad line and the single reason it must be counted under. The characters are
  // judged by the simplified headword, the reading and the senses as they would be written. A line
  // that can't be taken apart, or that holds a control byte such as 0x01, is malformed, and so is
  // one with a tab between its two headwords.
  struct Case {
    std::string line;
    LeftOut reason;
  } cases[] = {
      {"個 個 [ge4] /individual/", LeftOut::kHeadword},
      {"中國 中國 [zhong1 guo2] /China/", LeftOut::kHeadword},
      {"\xF0\x9F\x98\x80 \xF0\x9F\x98\x80 [xiao4] /smile/", LeftOut::kHeadword},
      {"中 中 [\xE2\x82\xAC] /middle/", LeftOut::kReading},
      {"中 中 [zhong1] /costs 5\xE2\x82\xAC/", LeftOut::kSenses},
      // Nothing in this dictionary pairs 個 with 个: no rewrite applies.
      {"个 个 [ge4] /CL:個|个[ge4]/", LeftOut::kSenses},
      {"中 中 [zhong1] /\u0301/", LeftOut::kSenses},  // a mark alone: no senses left
      {"中 中 [zhong1] /" + too_long + "/", LeftOut::kTooLong},
      {"中 中 /middle/", LeftOut::kMalformed},
      {"中 [zhong1] /middle/", LeftOut::kMalformed},
      {"中 中 [zhong1] middle", LeftOut::kMalformed},
      {"中 中 [zhong1] /middle", LeftOut::kMalformed},
      {"中 中 [zhong1] //", LeftOut::kMalformed},
      {"中 中 [zhong1 /middle/", LeftOut::kMalformed},
      {"中 中", LeftOut::kMalformed},
      {"中 中 [zhong1] /a\x01"
       "b/",
       LeftOut::kMalformed},  // control byte
      {"中\t中 [zhong1] /middle/", LeftOut::kMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Converter converter;
    std::string out = Convert({"人 人 [ren2] /person/", c.line}, converter);
    EXPECT_EQ(out, kPlainHeader + kRen + " [ren2] /person/\n");
    EXPECT_EQ(converter.kept(), 1);
    for (int r = 0; r < static_cast<int>(LeftOut::kCount); ++r) {
      LeftOut reason = static_cast<LeftOut>(r);
      EXPECT_EQ(converter.left_out(reason), reason == c.reason ? 1 : 0) << r;
      EXPECT_EQ(converter.first_left_out(reason), reason == c.reason ? 2 : 0) << r;
    }
  }

  // The other side of the limit: a line of exactly 1023 bytes is kept, so the output is the header
  // plus those 1023 bytes.
  std::string out = Convert({"中 中 [zhong1] /" + fits + "/"});
  EXPECT_EQ(out.size(), kPlainHeader.size() + 1023);
}

// A line that isn't UTF-8 is no bad entry to be counted but a sign that the input is the wrong
// file. AddLine() returns false and leaves the counters alone, and the program ends its run on
// that. The check comes before comments are recognised: the Latin-1 comment is refused, not
// skipped.
TEST(DicconvTest, TakesNoLineThatIsNotUtf8) {
  for (std::string line : std::vector<std::string>{
           // The forms of what is no UTF-8 are utf8_test's.
           "\xFF\xFE \xFF\xFE [a] /b/",
           "\xE4\xB8 \xE4\xB8 [a] /b/",  // cut short
           "# \xE9t\xE9",                // a comment in Latin-1
           kRen + " [ren2] /person/",    // GB2312
       }) {
    SCOPED_TRACE(line);
    Converter converter;
    EXPECT_FALSE(converter.AddLine(line, 1));
    EXPECT_EQ(converter.skipped(), 0);
    for (int r = 0; r < static_cast<int>(LeftOut::kCount); ++r) {
      EXPECT_EQ(converter.left_out(static_cast<LeftOut>(r)), 0) << r;
    }
  }
}

TEST(DicconvTest, CountsBadEntriesOfTheSameKindFromTheFirst) {
  Converter converter;
  Convert({"# c", "x", "中 中 [zhong1] /a/", "", "y", "z"}, converter);
  EXPECT_EQ(converter.left_out(LeftOut::kMalformed), 3);
  EXPECT_EQ(converter.first_left_out(LeftOut::kMalformed), 2);
  EXPECT_EQ(converter.skipped(), 2);
  EXPECT_EQ(converter.kept(), 1);
}

/// `rewritten` holds, per rule, the count and the first line.
void ExpectRewrites(const Converter& converter, const std::vector<long>& rewritten) {
  // The vector is flat: rule r has its count at 2r and its first line at 2r + 1. It must therefore
  // hold two numbers for each rule before kCount, 14 for the seven rules of the report, or this
  // loop reads past its end. Their order is that of the enum.
  for (int rule = 0; rule < static_cast<int>(Rewrite::kCount); ++rule) {
    EXPECT_EQ(converter.rewritten(static_cast<Rewrite>(rule)), rewritten[2 * rule]) << rule;
    EXPECT_EQ(converter.first_rewritten(static_cast<Rewrite>(rule)), rewritten[2 * rule + 1])
        << rule;
  }
}

TEST(DicconvTest, SplitsSensesIntoTheFormTheIndexReadsUnlessStrict) {
  const std::vector<std::string> lines = {
      "AA AA [a1] /plain/",                                  // 1
      "AB AB [a1] /big; large/x (y)/",                       // 2: alternatives
      "AC AC [a1] /cat (CL:隻|只[zhi1])/",                   // 3: note, reference
      "AD AD [a1] /(bound form) up; upper/",                 // 4: leading note
      "AE AE [a1] /to eat; to consume/hot dog (loanword)/",  // 5: both
      "隻 只 [zhi1] /classifier/",                           // 6: pairs 隻 with 只
      "AF AF [a1] /please (do sth)/",                        // 7: continuation
  };
  struct Case {
    bool strict;
    std::string dictionary;
    std::vector<long> rewritten;  // count, first line; per rule
  } cases[] = {
      {false,
       kPlainHeader + "AA [a1] /plain/\n" + "AB [a1] /big/large/x/(y)/\n" +
           "AC [a1] /cat/CL:" + kZhiOnly + "[zhi1]/\n" + "AD [a1] /(bound form)/up/upper/\n" +
           "AE [a1] /to eat/to consume/hot dog/(loanword)/\n" + "AF [a1] /please/(do sth)/\n" +
           kZhiOnly + " [zhi1] /classifier/\n",
       {1, 3, 0, 0, 0, 0, 3, 2, 3, 2, 1, 4, 1, 7}},
      // As the source has them; the reference needs a rewrite to encode.
      {true,
       kPlainHeader + "AA [a1] /plain/\n" + "AB [a1] /big; large/x (y)/\n" +
           "AD [a1] /(bound form) up; upper/\n" +
           "AE [a1] /to eat; to consume/hot dog (loanword)/\n" + "AF [a1] /please (do sth)/\n" +
           kZhiOnly + " [zhi1] /classifier/\n",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strict ? "strict" : "default");
    Converter converter(c.strict);
    EXPECT_EQ(Convert(lines, converter), c.dictionary);
    ExpectRewrites(converter, c.rewritten);
  }
}

TEST(DicconvTest, RewritesSensesAndCountsEachRuleUnlessStrict) {
  // 15 bytes around the senses, 1010 letters and 2 bytes for 个 make the 1027. The UTF-8 form of
  // the line is not what is measured: the limit applies to the GB2312 line after rewriting.
  const std::string tail(1010, 'a');  // with 中 [zhong1] and 个: 1027 bytes
  const std::vector<std::string> lines = {
      "個 个 [ge4] /individual/",                            // 1
      "电脑 电脑 [dian4 nao3] /see 電腦|电脑[dian4 nao3]/",  // 2: rule 1
      "電腦 电脑 [dian4 nao3] /computer/",                   // 3
      "个 个 [ge4] /variant of 個/",                         // 4: rule 2
      "中 中 [zhong1] /a\u2013b/",                           // 5: rule 3
      "中 中 [zhong1] /Bod\u00F8/",                          // 6: no rule helps
      "中 中 [zhong1] /" + tail + "個/",                     // 7: too long once rewritten
      "中 中 [zhong1] /plain/",                              // 8
      "中 中 [zhong1] /" + tail + "aaa/",                    // 9: too long as it stands
  };
  struct Count {
    LeftOut reason;
    long count;
    long first;
  };
  struct Case {
    bool strict;
    std::string dictionary;
    std::vector<long> rewritten;  // count, first line; per rule
    std::vector<Count> left_out;
  } cases[] = {
      {false,
       // Ordered by headword, equal headwords in input order whether
       // rewritten or not.
       kPlainHeader + kDian + kNao + " [dian4 nao3] /see " + kDian + kNao + "[dian4 nao3]/\n" +
           kDian + kNao + " [dian4 nao3] /computer/\n" + kGe + " [ge4] /individual/\n" + kGe +
           " [ge4] /variant of " + kGe + "/\n" + kZhong + " [zhong1] /a\xA1\xAA" + "b/\n" + kZhong +
           " [zhong1] /plain/\n",
       {1, 2, 1, 4, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0},
       {{LeftOut::kSenses, 1, 6}, {LeftOut::kTooLong, 2, 7}}},
      {true,
       kPlainHeader + kDian + kNao + " [dian4 nao3] /computer/\n" + kGe + " [ge4] /individual/\n" +
           kZhong + " [zhong1] /plain/\n",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {{LeftOut::kSenses, 5, 2}, {LeftOut::kTooLong, 1, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strict ? "strict" : "default");
    Converter converter(c.strict);
    EXPECT_EQ(Convert(lines, converter), c.dictionary);
    ExpectRewrites(converter, c.rewritten);
    // Just the reasons listed in the row are compared. The headword reason is checked separately
    // below, since every simplified headword here has a GB2312 code.
    for (const Count& count : c.left_out) {
      EXPECT_EQ(converter.left_out(count.reason), count.count);
      EXPECT_EQ(converter.first_left_out(count.reason), count.first);
    }
    EXPECT_EQ(converter.left_out(LeftOut::kHeadword), 0);
    EXPECT_EQ(converter.kept(), c.strict ? 3 : 6);
  }
}

TEST(DicconvTest, CarriesTheLicenceOfTheHeaderOver) {
  // Follows the title, and the date in parentheses if there is one. Without a title the header
  // starts directly with "# Chinese-English dictionary", which is why some rows below spell the
  // line out.
  const std::string kTail =
      ": Chinese-English dictionary in GB2312, converted from UTF-8 by DICCONV\n";
  struct Case {
    std::vector<std::string> lines;
    std::string header;
  } cases[] = {
      {{"中 中 [zhong1] /a/"}, kPlainHeader},
      {{"# CC-CEDICT", "# Community dictionary", "#! date=2019-05-27T20:06:35Z",
        "#! license=https://creativecommons.org/licenses/by-sa/4.0/"},
       "# CC-CEDICT (2019-05-27T20:06:35Z)" + kTail +
           "# License: https://creativecommons.org/licenses/by-sa/4.0/\n"},
      {{"#  My dictionary  ", "#! License :  CC BY-SA 4.0  "},
       "# My dictionary" + kTail + "# License: CC BY-SA 4.0\n"},
      // Only a "#! license" line states the licence.
      {{"# Words", "# License:", "# Public domain"},
       "# Words" + kTail + "# License: not stated in the input; the terms of its source apply\n"},
      // The header ends at the first line that is no comment.
      {{"# Words", "中 中 [zhong1] /a/", "#! license=late"},
       "# Words" + kTail + "# License: not stated in the input; the terms of its source apply\n"},
      {{"#! version=1", "#! license=\xC2\xA9 Somebody\x01"},
       "# Chinese-English dictionary in GB2312, converted from UTF-8 by DICCONV\n"
       "# License: ?? Somebody?\n"},
      {{"#! licensed=no", "#! license=yes", "#! license=again"},
       "# Chinese-English dictionary in GB2312, converted from UTF-8 by DICCONV\n"
       "# License: yes\n"},
      {{"# " + std::string(300, 'T')},
       "# " + std::string(200, 'T') + kTail +
           "# License: not stated in the input; the terms of "
           "its source apply\n"},
  };
  // Most rows have no entry, yet Finish() still returns a header for them. Refusing a conversion
  // that keeps nothing is done by the program and tested with it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    EXPECT_EQ(Header(Convert(c.lines)), c.header);
  }
}

TEST(DicconvTest, ReadsLastLineWithoutFeedByteOrderMarkAndOverlongLines) {
  ScratchDir dir;
  WriteFile(dir / "in.u8", "\xEF\xBB\xBF# Title\n" + std::string(20000, 'x') + "\nbad\n" +
                               "人 人 [ren2] /person/\r\n中 中 [zhong1] /middle/");
  auto result = RunProgram(Program(), {"in.u8", "out.dic"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(ReadFile(dir / "out.dic"),
            "# Title: Chinese-English dictionary in GB2312, converted from UTF-8 by DICCONV\n"
            "# License: not stated in the input; the terms of its source apply\n" +
                kRen + " [ren2] /person/\n" + kZhong + " [zhong1] /middle/\n");
  // The long line counts as one line: the next one is line 3.
  EXPECT_NE(result.output.find("Left out       1 longer than 1023 bytes in GB2312 (first on line "
                               "2)\nLeft out       1 malformed (first on line 3)\n"),
            std::string::npos)
      << result.output;
}

// First the run without arguments, which reads cedict_ts.u8 and writes NUVRA.DIC, then one that is
// given a link as its output.
TEST(DicconvTest, UsesDefaultFileNamesAndReplacesOutputKeepingItsMode) {
  ScratchDir dir;
  WriteFile(dir / "cedict_ts.u8", "人 人 [ren2] /person/\n");
  WriteFile(dir / "NUVRA.DIC", "old");
  // A mode that a newly created file doesn't usually get. If the old file is replaced by a new
  // one, the new one has to be given this mode explicitly, and the check below would notice if it
  // weren't.
  ASSERT_EQ(::chmod((dir / "NUVRA.DIC").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("NUVRA.DIC", (dir / "link.dic").c_str()), 0);

  auto result = RunProgram(Program(), {}, dir.path());
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("DICCONV: Converting cedict_ts.u8 to NUVRA.DIC ...\n"),
            std::string::npos)
      << result.output;
  const std::string expected = kPlainHeader + kRen + " [ren2] /person/\n";
  EXPECT_EQ(ReadFile(dir / "NUVRA.DIC"), expected);
  struct stat st;
  ASSERT_EQ(::stat((dir / "NUVRA.DIC").c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permission bits, including
  // set-user-ID, set-group-ID and sticky.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // Through a symbolic link the file it names is replaced; the link stays.
  WriteFile(dir / "cedict_ts.u8", "中 中 [zhong1] /middle/\n");
  result = RunProgram(Program(), {"cedict_ts.u8", "link.dic"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(ReadFile(dir / "NUVRA.DIC"), kPlainHeader + kZhong + " [zhong1] /middle/\n");
  // lstat() looks at the link itself where stat() would follow it. A rename onto the name link.dic
  // would have left a regular file here and the old contents in NUVRA.DIC.
  ASSERT_EQ(::lstat((dir / "link.dic").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ListDir(dir.path()),
            (std::vector<std::string>{"NUVRA.DIC", "cedict_ts.u8", "link.dic"}));
}

// The output must survive whatever goes wrong. "sub" is a directory that serves once as an input
// and once as an output that can't be used, and the messages name the file as it was given on the
// command line.
TEST(DicconvTest, FailsWithStatusOneAndLeavesTheOutputAlone) {
  ScratchDir dir(dix::test::Reach::kNobody);
  WriteFile(dir / "in.u8", "人 人 [ren2] /person/\n");
  WriteFile(dir / "out.dic", "old");
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"missing.u8", "out.dic"}, "DICCONV: Can't open file missing.u8 for reading\n"},
      {{"sub", "out.dic"}, "DICCONV: File sub is not a regular file\n"},
      {{"in.u8", "no/such/dir/x.dic"}, "DICCONV: Can't open file no/such/dir/x.dic for writing\n"},
      {{"in.u8", "sub"}, "DICCONV: Can't open file sub for writing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    auto result = RunProgram(Program(), c.args, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    // Checked in each round, also where out.dic is not the output. Together with the directory
    // listing it shows that a failed run neither changes a file nor leaves a new one.
    EXPECT_EQ(ReadFile(dir / "out.dic"), "old");
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"in.u8", "out.dic", "sub"}));
  }

  // A full disk. As root, a wrong replace-by-rename would replace the device
  // itself, so run as nobody, who cannot.
  struct stat st;
  // Skipping ends the test here, but the cases above have already run and their failures still
  // count.
  if (!dix::test::NobodyCanReach(dir.path())) {
    GTEST_SKIP() << dix::test::NobodySkipReason(dir.path());
  }
  // Writing to /dev/full fails with "no space left on device", which gives a full disk without
  // filling one. Systems that lack the device pass over this part.
  if (HaveFullDevice()) {
    auto result = RunWritingToFullDevice(Program(), {"in.u8", "/dev/full"}, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("Writing Error or Disk Full!\n"), std::string::npos)
        << result.output;
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device is written, never replaced";
  }
}

TEST(DicconvTest, RefusesAnOutputThatIsItsInput) {
  // Written over, the UTF-8 source would be gone for its GB2312 conversion.
  ScratchDir dir;
  const std::string input = "人 人 [ren2] /person/\n";
  WriteFile(dir / "in.u8", input);
  ASSERT_EQ(::symlink("in.u8", (dir / "link.u8").c_str()), 0);
  ASSERT_EQ(::link((dir / "in.u8").c_str(), (dir / "hard.u8").c_str()), 0);
  // The program has to recognise the same file by more than its name: the pairs use "./", a full
  // path, a symbolic link and a hard link. In the pair link.u8 and hard.u8 neither argument is
  // in.u8, yet both lead to its data.
  const std::vector<std::string> cases[] = {
      {"in.u8", "in.u8"},   {"in.u8", "./in.u8"},   {"./in.u8", "in.u8"},
      {"in.u8", "link.u8"}, {"link.u8", "hard.u8"}, {"in.u8", dir / "in.u8"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    auto result = RunProgram(Program(), args, dir.path());
    EXPECT_EQ(result.status, 1);
    // The message must be the last thing printed, and it names the output as the user gave it, not
    // the file it leads to.
    EXPECT_TRUE(EndsWith(result.output,
                         "DICCONV: File " + args[1] + " is the input; it is not overwritten\n"))
        << result.output;
    EXPECT_EQ(ReadFile(dir / "in.u8"), input);
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"hard.u8", "in.u8", "link.u8"}));
  }
}

TEST(DicconvTest, RefusesInputThatIsNotUtf8AndAConversionThatKeepsNothing) {
  ScratchDir dir;
  // The first three rows stop at a line that isn't UTF-8. In row one the GB2312 bytes C8 CB fail
  // because CB can't continue the sequence that C8 starts, and the ASCII comment before it passes.
  // Row three has a surrogate, ED A0 80, after a good entry, which is not written either. The
  // other rows are UTF-8 but keep no entry, the last one because 們 has no GB2312 code.
  struct Case {
    std::string input;
    std::string message;
  } cases[] = {
      // The builders' own GB2312 dictionary, given by mistake.
      {"# Dictionary\n" + kRen + " [ren2] /person/\n",
       "DICCONV: Line 2 of in.u8 is not UTF-8; the input must be a UTF-8 dictionary such as "
       "CC-CEDICT\n"},
      {"\xEF\xBB\xBF# Latin-1 \xE9\n人 人 [ren2] /person/\n",
       "DICCONV: Line 1 of in.u8 is not UTF-8; the input must be a UTF-8 dictionary such as "
       "CC-CEDICT\n"},
      {"人 人 [ren2] /person/\n中 中 [zhong1] /a\xED\xA0\x80/\n",
       "DICCONV: Line 2 of in.u8 is not UTF-8; the input must be a UTF-8 dictionary such as "
       "CC-CEDICT\n"},
      // UTF-8, but nothing to keep.
      {"", "DICCONV: No entry of in.u8 could be converted; out.dic not written\n"},
      {"# only a comment\n\n",
       "DICCONV: No entry of in.u8 could be converted; out.dic not written\n"},
      {"hello\nworld\n", "DICCONV: No entry of in.u8 could be converted; out.dic not written\n"},
      {"們 們 [men5] /plural/\n",
       "DICCONV: No entry of in.u8 could be converted; out.dic not written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    WriteFile(dir / "in.u8", c.input);
    // Put back in each round, so that the comparison below speaks for this run and not for an
    // earlier one.
    WriteFile(dir / "out.dic", "old");
    auto result = RunProgram(Program(), {"in.u8", "out.dic"}, dir.path());
    EXPECT_EQ(result.status, 1);
    const std::string& printed = result.output;
    // The length is asserted first because the subtraction in the next check is unsigned: with
    // output shorter than the message it would wrap round and substr() would throw.
    ASSERT_GE(printed.size(), c.message.size()) << printed;
    EXPECT_EQ(printed.substr(printed.size() - c.message.size()), c.message) << printed;
    EXPECT_EQ(ReadFile(dir / "out.dic"), "old");
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"in.u8", "out.dic"}));
  }
}

TEST(DicconvTest, TakesAByteOrderMarkAndCarriageReturnsLikeThePlainFile) {
  ScratchDir dir;
  const std::string sample = ReadFile(std::string(DIX_FIXTURES) + "/dicconv/sample.u8");
  std::string crlf = "\xEF\xBB\xBF";
  // Each line feed becomes a carriage return and a line feed. With the byte order mark in front,
  // this is the same dictionary as an editor on Windows might save it.
  for (char c : sample) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteFile(dir / "plain.u8", sample);
  WriteFile(dir / "crlf.u8", crlf);
  auto plain = RunProgram(Program(), {"plain.u8", "plain.dic"}, dir.path());
  auto windows = RunProgram(Program(), {"crlf.u8", "crlf.dic"}, dir.path());
  ASSERT_EQ(plain.status, 0) << plain.output;
  ASSERT_EQ(windows.status, 0) << windows.output;
  EXPECT_EQ(ReadFile(dir / "crlf.dic"), ReadFile(dir / "plain.dic"));
  // Two outputs that had both lost the licence would still be equal, so its presence is checked
  // once on its own.
  EXPECT_NE(ReadFile(dir / "plain.dic").find("CC BY-SA 4.0\n"), std::string::npos);
}

TEST(DicconvTest, HelpVersionStrictAndFilesNamedLikeOptions) {
  ScratchDir dir;
  const std::string sample = ReadFile(std::string(DIX_FIXTURES) + "/dicconv/sample.u8");
  // A dictionary whose name is also an option: it can tell apart a program that reads the file
  // from one that prints its help.
  WriteFile(dir / "--help", sample);

  // These options win over the file name after them: the program prints its text, returns 0 and
  // creates no x.dic. Calling rfind() with position 0 tests whether the output starts with the
  // given text.
  for (std::string option : {"-h", "--help", "--version"}) {
    SCOPED_TRACE(option);
    auto result = RunProgram(Program(), {option, "x.dic"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output.rfind(option == "--version" ? "DICCONV " : "Usage: DICCONV ", 0), 0u)
        << result.output;
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"--help"});
  }

  // A misspelt option must not be taken for an input file. It gives status 1, a hint on how to
  // name such a file, and the usage text.
  auto unknown = RunProgram(Program(), {"--stric", "x.dic"}, dir.path());
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.output.rfind("DICCONV: Unknown option --stric (a file of that name is given "
                                 "as ./--stric)\nUsage: DICCONV ",
                                 0),
            0u)
      << unknown.output;
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"--help"});

  // The file named --help, as ./--help or after "--"; --strict anywhere.
  auto relaxed = RunProgram(Program(), {"./--help", "relaxed.dic"}, dir.path());
  ASSERT_EQ(relaxed.status, 0) << relaxed.output;
  // After "--" the arguments are file names, so this "--help" is the file, while "--strict" before
  // it is still an option.
  auto strict = RunProgram(Program(), {"--strict", "--", "--help", "strict.dic"}, dir.path());
  ASSERT_EQ(strict.status, 0) << strict.output;
  auto strict_last = RunProgram(Program(), {"./--help", "last.dic", "--strict"}, dir.path());
  ASSERT_EQ(strict_last.status, 0) << strict_last.output;
  EXPECT_EQ(ReadFile(dir / "last.dic"), ReadFile(dir / "strict.dic"));

  // Strict leaves out the entries of lines 9, 21 and 22, whose senses the
  // default rewrites.
  const std::string kept = ReadFile(dir / "relaxed.dic");
  const std::string strict_kept = ReadFile(dir / "strict.dic");
  for (std::string line : {kGe + " [ge4] /individual/CL:" + kGe + "[ge4]/\n",
                           kZhiOnly + " [zhi3] /only/variant of " + kZhiOnly + "[zhi3]/\n",
                           kRen + " [ren2] /Bodo person/\n"}) {
    EXPECT_NE(kept.find(line), std::string::npos) << line;
    EXPECT_EQ(strict_kept.find(line), std::string::npos) << line;
  }
  EXPECT_NE(strict.output.find(
                "Kept           9 entries\n"
                "Rewrote        0 entries: cross-references to their simplified half\n"
                "Rewrote        0 entries: traditional characters to their simplified partner\n"
                "Rewrote        0 entries: typography to GB2312 or ASCII\n"
                "Rewrote        0 entries: alternatives split into senses of their own\n"
                "Rewrote        0 entries: notes after a short gloss made senses of their own\n"
                "Rewrote        0 entries: notes before a short gloss made a sense of their own\n"
                "Rewrote        0 entries: a word or two that go on with a short gloss made a "
                "sense after it\n"
                "Left out       1 headword not in GB2312 (first on line 12)\n"
                "Left out       0 reading not in GB2312\n"
                "Left out       4 senses not in GB2312 (first on line 9)\n"),
            std::string::npos)
      << strict.output;
}

TEST(DicconvTest, FailedWritesLeaveNoFileBehind) {
  ScratchDir dir;
  WriteFile(dir / "in.u8", "人 人 [ren2] /person/\n");
  WriteFile(dir / "out.dic", "old");
  // One row for each file operation from opening the input to the final rename, with the message
  // that must end the output. Faults from the first write onwards share one message.
  struct Case {
    FaultyFileSystem::Op op;
    std::string message;
  } cases[] = {
      {FaultyFileSystem::kOpen, "DICCONV: Can't open file " + (dir / "in.u8") + " for reading\n"},
      {FaultyFileSystem::kRead, "DICCONV: Error reading file " + (dir / "in.u8") + "\n"},
      {FaultyFileSystem::kCreate,
       "DICCONV: Can't open file " + (dir / "out.dic") + " for writing\n"},
      {FaultyFileSystem::kWrite, "Writing Error or Disk Full!\n"},
      {FaultyFileSystem::kSync, "Writing Error or Disk Full!\n"},
      {FaultyFileSystem::kClose, "Writing Error or Disk Full!\n"},
      {FaultyFileSystem::kRename, "Writing Error or Disk Full!\n"},
  };
  const std::string in = dir / "in.u8";
  const std::string out = dir / "out.dic";
  // The array holds pointers into `in` and `out`, so both strings must stay alive and unchanged
  // while it is in use. This test calls RunDicconv() directly because a separate process couldn't
  // be handed the faulty file system.
  const char* argv[] = {"DICCONV", in.c_str(), out.c_str()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A new file system and console for each round: call counts, planned faults and captured text
    // don't carry over to the next case.
    FaultyFileSystem fs;
    fs.FailAt(c.op, 1, true);
    Console console(-1);
    EXPECT_EQ(RunDicconv(3, argv, fs, console), 1);
    // Shows that the fault was really reached. Without it, a run that failed earlier for another
    // reason could pass as a test of this operation.
    EXPECT_GT(fs.calls(c.op), 0);
    const std::string& printed = console.captured();
    ASSERT_GE(printed.size(), c.message.size()) << printed;
    EXPECT_EQ(printed.substr(printed.size() - c.message.size()), c.message) << printed;
    EXPECT_EQ(ReadFile(out), "old");
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"in.u8", "out.dic"}));
  }

  // The same run without faults replaces the file.
  FaultyFileSystem fs;
  Console console(-1);
  EXPECT_EQ(RunDicconv(3, argv, fs, console), 0) << console.captured();
  EXPECT_EQ(ReadFile(out), kPlainHeader + kRen + " [ren2] /person/\n");
}

/// An input without header whose conversion is exactly `bytes` long: lines
/// "A [a] /sss/" of at most 1023 bytes.
std::string InputConvertingTo(size_t bytes) {
  // `bytes` must exceed the length of kPlainHeader by at least 10, the shortest line with one byte
  // of senses, or be equal to it, which gives an empty input. Other values make the unsigned
  // subtractions wrap round.
  std::string input;
  size_t left = bytes - kPlainHeader.size();
  // The 9 bytes of an output line that are not senses, line feed included.
  const size_t overhead = std::string("A [a] //\n").size();
  while (left > 0) {
    // What fits in one line is written as the last one; otherwise a line of 1000 bytes is taken
    // off and the loop goes on. With 1024 bytes left this gives a line of 1000 and one of 24, the
    // second with 15 letters.
    size_t line = left <= 1023 ? left : 1000;
    // What is left must make a line with at least one byte of senses.
    if (left - line != 0 && left - line < overhead + 1) line -= overhead + 1;
    // The input line has the headword twice, the output line once, so the input is 2 bytes longer
    // per line. `line` counts output bytes, which is why just the overhead of the output form is
    // subtracted.
    input += "A A [a] /" + std::string(line - overhead, 's') + "/\n";
    left -= line;
  }
  return input;
}

TEST(DicconvTest, RefusesAnOutputThatWouldReach16MiB) {
  ScratchDir dir;
  // 16777216 bytes is the first size refused, and one byte less is the largest accepted. Both
  // sides are tested, since an error of one in the comparison would show on one of them alone.
  const size_t kLimit = size_t{1} << 24;
  WriteFile(dir / "largest.u8", InputConvertingTo(kLimit - 1));
  auto result = RunProgram(Program(), {"largest.u8", "out.dic"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(ReadFile(dir / "out.dic").size(), kLimit - 1);

  // The run before has filled out.dic, so it is set back to a short known text that must outlast
  // the refused run.
  WriteFile(dir / "out.dic", "old");
  WriteFile(dir / "too-large.u8", InputConvertingTo(kLimit));
  result = RunProgram(Program(), {"too-large.u8", "out.dic"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("DICCONV: The converted dictionary would reach 16 MiB (16777216 "
                               "bytes), more than the index builders take (limit 16777215 bytes); "
                               "out.dic not written\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(ReadFile(dir / "out.dic"), "old");
  EXPECT_EQ(ListDir(dir.path()),
            (std::vector<std::string>{"largest.u8", "out.dic", "too-large.u8"}));

  // Entries whose senses are rewritten count once they are: "A [a] /只/\n"
  // is 11 bytes (隻囉 只啰 pairs 隻 with 只, its headword is left out).
  const std::string rewritten = "隻囉 只啰 [zhi1 luo1] /x/\nA A [a] /隻/\n";
  // The generated part already includes the header, so the total is 16777204 + 11 = 16777215
  // bytes, the largest size allowed. The file converts only if 隻 is replaced.
  WriteFile(dir / "rewritten.u8", InputConvertingTo(kLimit - 12) + rewritten);
  result = RunProgram(Program(), {"rewritten.u8", "out.dic"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(ReadFile(dir / "out.dic").size(), kLimit - 1);
  WriteFile(dir / "out.dic", "old");
  // One more byte, 16777205 + 11 = 16777216, reaches the limit. A size check that ran before the
  // senses were rewritten, and so missed the last entry, would let this file through.
  WriteFile(dir / "rewritten.u8", InputConvertingTo(kLimit - 11) + rewritten);
  result = RunProgram(Program(), {"rewritten.u8", "out.dic"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("out.dic not written\n"), std::string::npos) << result.output;
  EXPECT_EQ(ReadFile(dir / "out.dic"), "old");
}

}  // namespace
}  // namespace dix::dicconv

#endif  // DIX_DICCONV_PATH
