// LOOKIX word and hanzi end to end: the built program on the sample
// dictionary and on the indexes the built WORDIX and HANZIX write for it.
#ifdef DIX_LOOKIX_PATH

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/lookix_test_helpers.h"
#include "tests/terminal_run.h"
#include "tests/test_support.h"

namespace dix::lookix_test {
namespace {

// GB2312 bytes of the hanzi the tests look up (row and cell + 0xA0).
const std::string kDa = "\xB4\xF3";    // 大, row 20 cell 83
const std::string kShan = "\xC9\xBD";  // 山
const std::string kDao = "\xB5\xBD";   // 到
const std::string kXue = "\xD1\xA7";   // 学

class LookixLookupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir;
    BuildSample(*dir_);
    Build(*dir_, test::WordixPath(), {"NUVRA.DIC", "W3.DIC", "3"});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static Outcome Lookix(const std::vector<std::string>& args, const char* locale = "C.UTF-8") {
    return RunLookixProgram(*dir_, args, locale);
  }
  static ScratchDir* dir_;
};

ScratchDir* LookixLookupTest::dir_ = nullptr;

void ExpectFound(const Outcome& r, const std::string& lines) {
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, lines);
  EXPECT_EQ(r.err, "");
}

TEST_F(LookixLookupTest, WordThatSharesItsKeyShowsOnlyItsOwnLines) {
  // hill: 11025+11449+12321+11232 = 46027 -> 6031;
  // reach: 13225+10609+9702+10609+11881 = 56026 -> 6031.
  ASSERT_EQ(KeyOf("hill"), 6031);
  ASSERT_EQ(KeyOf("reach"), 6031);
  const std::string dictionary = ReadFile(*dir_ / "NUVRA.DIC");
  // The key lists both lines, so only the line itself tells them apart.
  EXPECT_EQ(
      ItemsOf(ReadFile(*dir_ / "WORDIX.DIC"), 6031, false),
      (std::vector<uint32_t>{OffsetOfLine(dictionary, kDao), OffsetOfLine(dictionary, kShan)}));

  ExpectFound(Lookix({"word", "hill"}), "山 [shan1] /mountain/hill/\n");
  ExpectFound(Lookix({"word", "reach"}), "到 [dao4] /to/to arrive/to reach/\n");
}

TEST_F(LookixLookupTest, StopWordIsFoundWhereItIsASenseAlone) {
  // "to" alone in a sense in 到 and 给; "/to eat/", "/to drink/" etc. do not count.
  ExpectFound(Lookix({"word", "to"}),
              "到 [dao4] /to/to arrive/to reach/\n"
              "给 [gei3] /to/for/to give/\n");
  ExpectFound(Lookix({"word", "of"}), "的 [de5] /of/possessive particle/\n");
  // "the" stands only beside other words.
  Outcome the = Lookix({"word", "the"});
  EXPECT_EQ(the.status, 1);
  EXPECT_EQ(the.out, "");
  EXPECT_EQ(the.err, "LOOKIX: the not found\n");
}

TEST_F(LookixLookupTest, SeveralWordsFindTheLinesThatHoldThemAll) {
  // Lines where the query is a whole sense first, the one where it is the
  // first sense before the one where it is the third.
  ExpectFound(Lookix({"word", "great"}),
              "伟大 [wei3 da4] /great/mighty/\n"
              "大 [da4] /big/large/great/old/\n"
              "长城 [chang2 cheng2] /Great Wall/the Great Wall of China/\n");
  ExpectFound(Lookix({"word", "great", "--limit", "2"}),
              "伟大 [wei3 da4] /great/mighty/\n"
              "大 [da4] /big/large/great/old/\n");
  ExpectFound(Lookix({"word", "Great Wall"}),
              "长城 [chang2 cheng2] /Great Wall/the Great Wall of China/\n");
  ExpectFound(Lookix({"word", "wall, GREAT"}),
              "长城 [chang2 cheng2] /Great Wall/the Great Wall of China/\n");
  // Both are keywords of 吃饭, but neither of the senses that hold them is short.
  Outcome none = Lookix({"word", "have dinner"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "LOOKIX: have dinner not found\n");
  // One-letter words are never indexed and do not narrow the search; the
  // sense "/x-ray/" is the query itself.
  ExpectFound(Lookix({"word", "x-ray"}),
              "透视 [tou4 shi4] /x-ray/fluoroscopy/to see through/\n"
              "光 [guang1] /light/ray/bright/\n");
  // Stop words are dropped from a query of several words as from a sense.
  ExpectFound(Lookix({"word", "to eat"}), "吃 [chi1] /to eat/to consume/\n");
}

TEST_F(LookixLookupTest, HanziLinesThatBeginWithItComeFirstThenTheOthers) {
  struct Case {
    const char* query;
    const char* lines;
  };
  const Case cases[] = {
      {"大",
       "大 [da4] /big/large/great/old/\n"
       "大人 [da4 ren5] /adult/grown-up/\n"
       "大学 [da4 xue2] /university/college/\n"
       // Ranked within the group: more senses first, then dictionary order.
       "巨大 [ju4 da4] /huge/enormous/big/\n"
       "放大 [fang4 da4] /to enlarge/to magnify/\n"
       "伟大 [wei3 da4] /great/mighty/\n"},
      {"国",
       "国家 [guo2 jia1] /country/nation/state/\n"
       "国王 [guo2 wang2] /king/\n"
       "美国 [mei3 guo2] /United States/America/USA/\n"
       "英国 [ying1 guo2] /United Kingdom/Britain/England/\n"
       "祖国 [zu3 guo2] /motherland/homeland/country/\n"
       "外国 [wai4 guo2] /foreign country/abroad/\n"
       "中国 [zhong1 guo2] /China/Middle Kingdom/\n"},
      // Only first in headwords, and only further on.
      {"山", "山 [shan1] /mountain/hill/\n"},
      {"猫", "熊猫 [xiong2 mao1] /panda/large black and white bear found in Sichuan/\n"},
      // Two lines begin with 人, and 大人 holds it further on.
      {"人",
       "人 [ren2] /person/people/human being/\n"
       "人民 [ren2 min2] /the people/\n"
       "大人 [da4 ren5] /adult/grown-up/\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    ExpectFound(Lookix({"hanzi", c.query}), c.lines);
  }
}

TEST_F(LookixLookupTest, HanziWordsComeGroupByGroup) {
  struct Case {
    std::vector<std::string> args;
    const char* lines;
  };
  const Case cases[] = {
      // Equal, then beginning with it, then holding it further on.
      {{"hanzi", "大学"}, "大学 [da4 xue2] /university/college/\n"},
      {{"hanzi", "人", "--exact"}, "人 [ren2] /person/people/human being/\n"},
      {{"hanzi", "人", "--prefix"}, "人民 [ren2 min2] /the people/\n"},
      {{"hanzi", "人", "--contains"}, "大人 [da4 ren5] /adult/grown-up/\n"},
      {{"hanzi", "人", "--contains", "--exact"},
       "人 [ren2] /person/people/human being/\n"
       "大人 [da4 ren5] /adult/grown-up/\n"},
      {{"hanzi", "大", "--limit", "2"},
       "大 [da4] /big/large/great/old/\n"
       "大人 [da4 ren5] /adult/grown-up/\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    ExpectFound(Lookix(c.args), c.lines);
  }
  // Both hanzi have lines, but no headword holds them together.
  EXPECT_EQ(Lookix({"hanzi", "国大"}).status, 1);
}

TEST_F(LookixLookupTest, PinyinFindsLinesByTheirReadingRanked) {
  struct Case {
    std::vector<std::string> args;
    const char* lines;
  };
  const Case cases[] = {
      {{"pinyin", "dian nao"}, "电脑 [dian4 nao3] /computer/PC/\n"},
      {{"pinyin", "diànnǎo"}, "电脑 [dian4 nao3] /computer/PC/\n"},
      {{"pinyin", "Dian4Nao3"}, "电脑 [dian4 nao3] /computer/PC/\n"},
      {{"pinyin", "ma1 ma5"}, "妈妈 [ma1 ma5] /mom/mother/mum/\n"},
      {{"pinyin", "da", "--exact"}, "大 [da4] /big/large/great/old/\n"},
      // The reading itself, then those that begin with it: fewer syllables
      // first, then in dictionary order.
      {{"pinyin", "da"},
       "大 [da4] /big/large/great/old/\n"
       "到 [dao4] /to/to arrive/to reach/\n"
       "大人 [da4 ren5] /adult/grown-up/\n"
       "大学 [da4 xue2] /university/college/\n"
       "当然 [dang1 ran2] /of course/naturally/certainly/\n"},
      {{"pinyin", "xue2", "--prefix", "--limit", "1"}, "学生 [xue2 sheng5] /student/pupil/\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ExpectFound(Lookix(c.args), c.lines);
  }
  EXPECT_EQ(Lookix({"pinyin", "ma ma", "--prefix"}).status, 1);
  // With --raw GB2312's accented letters are taken, and the line comes as
  // the dictionary's bytes.
  const std::vector<std::string> lines = Lines(ReadFile(*dir_ / "NUVRA.DIC"));
  auto hao = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("[hao3]") != std::string::npos;
  });
  ASSERT_NE(hao, lines.end());
  ExpectFound(Lookix({"pinyin", "h\xA8\xA3o", "--raw"}), *hao);
  const Outcome not_pinyin = Lookix({"pinyin", "电脑"});
  EXPECT_EQ(not_pinyin.status, 2);
  EXPECT_EQ(not_pinyin.err,
            "LOOKIX: \"电脑\" is not pinyin: give letters with tone numbers (dian4 nao3), tone "
            "marks (diàn nǎo) or none (dian nao), u-umlaut as v or u:\n");
  const Outcome contains = Lookix({"pinyin", "da", "--contains"});
  EXPECT_EQ(contains.status, 2);
  EXPECT_NE(contains.err.find("not --contains"), std::string::npos) << contains.err;
}

TEST_F(LookixLookupTest, JsonGivesOneObjectPerLine) {
  ExpectFound(Lookix({"hanzi", "中国", "--json"}),
              "{\"offset\":" + N(OffsetOfLine(ReadFile(*dir_ / "NUVRA.DIC"), "\xD6\xD0\xB9\xFA")) +
                  ",\"headword\":\"中国\",\"reading\":\"zhong1 guo2\",\"senses\":[\"China\","
                  "\"Middle Kingdom\"]}\n");
  // UTF-8 whatever the locale and --raw say.
  Outcome c = Lookix({"word", "hill", "--json", "--raw"}, "C");
  EXPECT_EQ(c.status, 0);
  EXPECT_NE(
      c.out.find("\"headword\":\"山\",\"reading\":\"shan1\",\"senses\":[\"mountain\",\"hill\"]}"),
      std::string::npos)
      << c.out;
}

// A person at a terminal reads tone marks; a script reading a pipe gets the
// dictionary's tone numbers, as before; the C locale, which knows no
// character set but ASCII, gets UTF-8 rather than GB2312 bytes.
TEST_F(LookixLookupTest, TonesAndTextFollowWhereTheLinesGo) {
  const std::string numbers = "电脑 [dian4 nao3] /computer/PC/\n";
  const std::string marks = "电脑 [diàn nǎo] /computer/PC/\n";
  const std::string gb2312 = "\xB5\xE7\xC4\xD4 [dian4 nao3] /computer/PC/\n";
  const std::string json = ",\"headword\":\"电脑\",\"reading\":\"dian4 nao3\",";
  const std::string json_marks = ",\"headword\":\"电脑\",\"reading\":\"diàn nǎo\",";
  struct Case {
    const char* locale;
    bool terminal;
    std::vector<std::string> options;
    std::string lines;  // or, for --json, a part of the line
  };
  const Case cases[] = {
      {"C.UTF-8", false, {}, numbers},
      {"C.UTF-8", true, {}, marks},
      {"C.UTF-8", true, {"--tones", "numbers"}, numbers},
      {"C.UTF-8", false, {"--tones=marks"}, marks},
      {"C", false, {}, numbers},
      {"POSIX", false, {}, numbers},
      {"C", true, {}, marks},
      {"C.UTF-8", true, {"--raw"}, gb2312},
      {"C", true, {"--raw"}, gb2312},
      {"C.UTF-8", true, {"--json"}, json},
      {"C.UTF-8", false, {"--json", "--raw", "--tones", "marks"}, json_marks},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"hanzi", "电脑", "--exact"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string command = DIX_LOOKIX_PATH;
    for (const std::string& arg : args) command += " '" + arg + "'";
    SCOPED_TRACE(std::string(c.locale) + (c.terminal ? " terminal: " : " pipe: ") + command);
    std::string printed;
    if (c.terminal) {
      const test::TerminalResult r =
          test::RunOnTerminal(command, dir_->path(), {std::string("LC_ALL=") + c.locale});
      EXPECT_EQ(r.status, 0) << r.screen;
      printed = r.screen;
    } else {
      const Outcome r = Lookix(args, c.locale);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      printed = r.out;
    }
    if (c.options.size() > 0 && c.options[0] == "--json") {
      EXPECT_NE(printed.find(c.lines), std::string::npos) << printed;
    } else {
      EXPECT_EQ(printed, c.lines);
    }
  }
  const Outcome raw_marks = Lookix({"hanzi", "电脑", "--raw", "--tones", "marks"});
  EXPECT_EQ(raw_marks.status, 2);
  EXPECT_EQ(raw_marks.err.rfind("LOOKIX: Tone marks are UTF-8", 0), 0u) << raw_marks.err;
}

TEST_F(LookixLookupTest, RawPrintsTheDictionaryBytes) {
  const std::vector<std::string> lines = Lines(ReadFile(*dir_ / "NUVRA.DIC"));
  std::string expected;
  for (const std::string& line : lines) {
    if (line.compare(0, 2, kXue) == 0) expected += line;
  }
  // Lines beginning with 学, then 大学, 小学, 中学 that hold it later.
  for (const char* later : {"\xB4\xF3\xD1\xA7", "\xD0\xA1\xD1\xA7", "\xD6\xD0\xD1\xA7"}) {
    for (const std::string& line : lines) {
      if (line.compare(0, 4, later) == 0) expected += line;
    }
  }
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 5);
  ExpectFound(Lookix({"hanzi", "学", "--raw"}), expected);
  // With --raw the query may be GB2312 too.
  ExpectFound(Lookix({"hanzi", kXue, "--raw"}), expected);
  auto shan = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.compare(0, 2, kShan) == 0; });
  ASSERT_NE(shan, lines.end());
  ExpectFound(Lookix({"--raw", "word", "hill"}), *shan);
}

TEST_F(LookixLookupTest, TraditionalQueriesAreLookedUpAsSimplifiedAndSaySo) {
  const struct {
    std::string query;
    std::string group;
    std::string simplified;
    std::string lines;
  } cases[] = {
      {"電腦", "--exact", "电脑", "电脑 [dian4 nao3] /computer/PC/\n"},
      {"电腦", "--exact", "电脑", "电脑 [dian4 nao3] /computer/PC/\n"},  // of both kinds
      {"學", "--prefix", "学",
       "学生 [xue2 sheng5] /student/pupil/\n"
       "学习 [xue2 xi2] /to study/to learn/\n"},
  };
  for (const auto& c : cases) {
    Outcome r = Lookix({"hanzi", c.query, c.group});
    EXPECT_EQ(r.status, 0) << c.query << ": " << r.err;
    EXPECT_EQ(r.out, c.lines) << c.query;
    EXPECT_EQ(r.err, "LOOKIX: " + c.query + " looked up as " + c.simplified +
                         " (traditional characters to simplified)\n");
  }
}

TEST_F(LookixLookupTest, QueriesThatCannotBeAnsweredSayWhy) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string not_hanzi =
      " is not a headword: 1 to 128 bytes of GB2312 text (hanzi, symbols, ASCII) without a "
      "space, tab, \"[\" or \"/\": give it in UTF-8 in a UTF-8 locale, or as GB2312 bytes "
      "with --raw\n";
  const Case cases[] = {
      {{"word", "zebra"}, 1, "LOOKIX: zebra not found\n"},
      // Near spellings from the keywords the index holds, as DICT offers.
      {{"word", "techer"}, 1, "LOOKIX: techer not found\nLOOKIX: perhaps you mean: teacher\n"},
      {{"word", "techer pupil"}, 1, "LOOKIX: techer pupil not found\n"},
      {{"hanzi", "龙"}, 1, "LOOKIX: 龙 not found\n"},
      // Headwords may hold ASCII and symbols ("T恤", "々"); not these.
      {{"hanzi", "x"}, 1, "LOOKIX: x not found\n"},
      {{"hanzi", "。"}, 1, "LOOKIX: 。 not found\n"},  // a GB2312 symbol, row 1
      {{"hanzi", "x y"}, 2, "LOOKIX: \"x y\"" + not_hanzi},
      {{"hanzi", "€"}, 2, "LOOKIX: \"€\"" + not_hanzi},  // not in GB2312
      // Beyond GB2312, and no traditional form t2s knows a simplified one of.
      {{"hanzi", "龘"},
       2,
       "LOOKIX: \"龘\" holds hanzi that GB2312 does not have: 龘 (traditional forms, "
       "perhaps); the dictionary is GB2312: give the simplified form\n"},
      {{"hanzi", "电龘"},
       2,
       "LOOKIX: \"电龘\" holds hanzi that GB2312 does not have: 龘 (traditional forms, perhaps); "
       "the dictionary is GB2312: give the simplified form\n"},
      {{"hanzi", "\xB4"}, 2, "LOOKIX: \"\xB4\"" + not_hanzi},  // no UTF-8
      // No UTF-8 reaches OpenCC, which read past the end of a lead byte
      // that ends the query.
      {{"hanzi", "T" + std::string(15, '\xD0')},
       2,
       "LOOKIX: \"T" + std::string(15, '\xD0') + "\"" + not_hanzi},
      // 电 in an overlong form of four bytes is no UTF-8 either.
      {{"hanzi", "\xF0\x87\x94\xB5"}, 2, "LOOKIX: \"\xF0\x87\x94\xB5\"" + not_hanzi},
      {{"word", "a-b c"},
       2,
       "LOOKIX: \"a-b c\" holds no word that is indexed: words of one letter never are, and "
       "stop words only when they stand alone\n"},
      // Stop words alone ask for senses of stop words; there is none.
      {{"word", "to the"}, 1, "LOOKIX: to the not found\n"},
      {{"hanzi",
        "中国人民大学中国人民大学中国人民大学中国人民大学中国人民大学中国人民大学中国人民大学"
        "中国人民大学中国人民大学中国人民大学中国人民大学"},
       2,
       "LOOKIX: "
       "\"中国人民大学中国人民大学中国人民大学中国人民大学中国人民大学中国人民大学中国人民大"
       "学中国人民大学中国人民大学中国人民大学中国人民大学\"" +
           not_hanzi},
      {{"hanzi", "巨大无比的长城"}, 1, "LOOKIX: 巨大无比的长城 not found\n"},
      {{"word", "china", "NUVRA.DIC", "HANZIX.DIC"},
       2,
       "LOOKIX: HANZIX.DIC is a reverse index; word needs the forward index, which WORDIX "
       "writes\n"},
      {{"hanzi", "大", "NUVRA.DIC", "WORDIX.DIC"},
       2,
       "LOOKIX: WORDIX.DIC is a forward index; hanzi needs the reverse index, which HANZIX "
       "writes\n"},
      {{"word", "hill", "nope.dic"}, 2, "LOOKIX: Can't open file nope.dic for reading\n"},
      {{"hanzi", "大", "NUVRA.DIC", "nope.dic"},
       2,
       "LOOKIX: Can't open file nope.dic for reading\n"},
      {{"word", "hill", "."}, 2, "LOOKIX: File . is not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    Outcome r = Lookix(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // The C locale reads queries as UTF-8 too: GB2312 bytes need --raw.
  Outcome c = Lookix({"hanzi", kDa + kDa}, "C");
  EXPECT_EQ(c.status, 2);
  EXPECT_EQ(c.err, "LOOKIX: \"" + kDa + kDa + "\"" + not_hanzi);
  Outcome gb = Lookix({"hanzi", kDa + kDa, "--raw"}, "C");
  EXPECT_EQ(gb.status, 1);
  EXPECT_EQ(gb.err, "LOOKIX: " + kDa + kDa + " not found\n");
}

TEST_F(LookixLookupTest, UsageErrorsShowTheUsage) {
  const std::string usage = "Usage: LOOKIX word WORDS [dictionary [index]]\n";
  const std::string word_limit = "LOOKIX: The word limit must be a number from 1 to 32767, not ";
  const std::string limit = "LOOKIX: The limit must be a number from 1 to 999999999, not ";
  struct Case {
    std::vector<std::string> args;
    std::string message;  // what the usage follows
  };
  const Case cases[] = {
      {{}, ""},
      {{"word"}, "LOOKIX: Wrong number of arguments for word\n"},
      {{"hanzi", "大", "a", "b", "c"}, "LOOKIX: Wrong number of arguments for hanzi\n"},
      {{"dump"}, "LOOKIX: Wrong number of arguments for dump\n"},
      {{"find", "x"}, "LOOKIX: Unknown command find\n"},
      {{"word", "hill", "--words", "0"}, word_limit + "0\n"},
      {{"word", "hill", "--limit", "0"}, limit + "0\n"},
      {{"word", "hill", "--limit", "-3"}, limit + "-3\n"},
      {{"word", "hill", "--limit="}, limit + "\n"},
      {{"word", "hill", "--limit"}, "LOOKIX: Option --limit needs a value\n"},
      {{"word", "hill", "--words", "x"}, word_limit + "x\n"},
      {{"word", "hill", "--words=x"}, word_limit + "x\n"},
      {{"word", "hill", "--words"}, "LOOKIX: Option --words needs a value\n"},
      {{"word", "hill", "--frequencies"}, "LOOKIX: Option --frequencies needs a value\n"},
      {{"word", "hill", "--loud"},
       "LOOKIX: Unknown option --loud (a file of that name is given as ./--loud)\n"},
      {{"word", "hill", "--limitx"},
       "LOOKIX: Unknown option --limitx (a file of that name is given as ./--limitx)\n"},
      {{"word", "hill", "--tones", "pitch"}, "LOOKIX: --tones takes marks or numbers, not pitch\n"},
      {{"word", "hill", "--tones=pitch"}, "LOOKIX: --tones takes marks or numbers, not pitch\n"},
      {{"word", "hill", "--tones"}, "LOOKIX: Option --tones needs a value\n"},
      {{"hanzi", "大", "--raw", "--tones", "marks"},
       "LOOKIX: Tone marks are UTF-8, and the lines are printed as the dictionary's GB2312 bytes "
       "(--raw, or a locale whose character set is not UTF-8): use --tones numbers or --json\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
    Outcome r = Lookix(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, c.message.size() + usage.size()), c.message + usage);
  }
  Outcome help = Lookix({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: LOOKIX", 0), 0u);
}

TEST_F(LookixLookupTest, WordLimitMustMatchTheIndex) {
  // "/period of time/" has three words: only an index built with word limit
  // 3 lists it under "period", and only that limit finds it in the line.
  const std::string line = "时间 [shi2 jian1] /time/period of time/\n";
  Outcome two = Lookix({"word", "period"});
  EXPECT_EQ(two.status, 1);
  ExpectFound(Lookix({"word", "period", "NUVRA.DIC", "W3.DIC", "--words", "3"}), line);
  ExpectFound(Lookix({"--words=3", "word", "period", "NUVRA.DIC", "W3.DIC"}), line);
  EXPECT_EQ(Lookix({"word", "period", "NUVRA.DIC", "W3.DIC"}).status, 1);
}

TEST_F(LookixLookupTest, DamagedIndexIsNotUsed) {
  const std::string dictionary = ReadFile(*dir_ / "NUVRA.DIC");
  const std::string forward = ReadFile(*dir_ / "WORDIX.DIC");
  const std::string reverse = ReadFile(*dir_ / "HANZIX.DIC");
  ScratchDir dir;
  WriteFile(dir / "NUVRA.DIC", dictionary);

  // The item of "hill"'s key that should be 山 points past the dictionary.
  std::string bad_item = forward;
  const uint32_t at = Le32(forward, 4 * 6031) - 0x19980000u + 3;
  bad_item[at + 2] = '\x7F';
  WriteFile(dir / "WORDIX.DIC", bad_item);
  Outcome r = RunLookixProgram(dir, {"word", "hill"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "LOOKIX: Index WORDIX.DIC is damaged: key 6031, item 2 (index byte " +
                       std::to_string(at) + "): offset " +
                       std::to_string(0x7F0000 | (Le24(forward, at) & 0xFFFF)) +
                       " is past the end of the dictionary (2343 bytes)\n");

  // The table entry of 大's slot below the bias.
  std::string bad_table = reverse;
  bad_table[4 * 458 + 3] = '\0';
  WriteFile(dir / "HANZIX.DIC", bad_table);
  r = RunLookixProgram(dir, {"hanzi", "大"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("LOOKIX: Index HANZIX.DIC is damaged: table entry 458 is 0x0098", 0), 0u)
      << r.err;
}

TEST_F(LookixLookupTest, AnIndexOfAnotherDictionaryIsNamedSo) {
  // An index given with a dictionary it was not built from points to
  // offsets that are no lines there, all over it, where a damaged index
  // goes wrong in one place (DamagedIndexIsNotUsed).
  const std::string dictionary = ReadFile(*dir_ / "NUVRA.DIC");
  ScratchDir dir;
  WriteFile(dir / "WORDIX.DIC", ReadFile(*dir_ / "WORDIX.DIC"));
  WriteFile(dir / "HANZIX.DIC", ReadFile(*dir_ / "HANZIX.DIC"));
  WriteFile(dir / "cedict_ts.u8", ReadFile(DIX_FIXTURES "/dicconv/sample.u8"));
  WriteFile(dir / "EDITED.DIC", "# one more comment line\n" + dictionary);
  struct Case {
    std::vector<std::string> args;
    const char* index;
  } cases[] = {
      {{"word", "china", "cedict_ts.u8"}, "WORDIX.DIC"},
      {{"hanzi", "大", "cedict_ts.u8"}, "HANZIX.DIC"},
      {{"word", "china", "EDITED.DIC"}, "WORDIX.DIC"},
      {{"hanzi", "大", "EDITED.DIC"}, "HANZIX.DIC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    Outcome r = RunLookixProgram(dir, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("LOOKIX: Index " + std::string(c.index) +
                              " was built from another dictionary than " + c.args[2] +
                              ", or before it changed: ",
                          0),
              0u)
        << r.err;
  }
}

// The lines of `out` in byte order: the order is the ranking's, tested apart.
std::string Sorted(const std::string& out) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find('\n', at);
    lines.push_back(out.substr(at, end - at + 1));
    at = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  for (const std::string& line : lines) sorted += line;
  return sorted;
}

TEST(LookixStopWordTest, SensesOfStopWordsAloneAreFoundThroughTheDictionary) {
  // No forward index lists "to take" or "to go": both words are stop words.
  const std::string a = "\xB0\xA1 [a] /to hold/to take/\n";
  const std::string b = "\xB0\xA2 [b] /take/\n";
  const std::string c = "\xB0\xA3 [c] /to go/to leave/\n";
  const std::string d = "\xB0\xA4 [d] /to go out/\n";
  const std::string e = "\xB0\xA5 [e] /take part/\n";
  ScratchDir dir;
  WriteFile(dir / "NUVRA.DIC", "# one\n# two\n" + a + b + c + d + e);
  Build(dir, test::WordixPath(), {});
  Build(dir, test::WordixPath(), {"NUVRA.DIC", "W3.DIC", "3"});
  const struct {
    std::vector<std::string> args;
    std::string lines;
  } cases[] = {
      {{"word", "take"}, a + b},
      {{"word", "to take"}, a + b},
      {{"word", "go"}, c},
      {{"word", "GO", "NUVRA.DIC", "W3.DIC", "--words", "3"}, c + d},
      {{"word", "go out", "NUVRA.DIC", "W3.DIC", "--words", "3"}, d},
      {{"word", "part"}, e},  // through the index, as before
  };
  for (const auto& k : cases) {
    std::vector<std::string> args = k.args;
    args.push_back("--raw");
    Outcome r = RunLookixProgram(dir, args);
    EXPECT_EQ(r.status, 0) << k.args[1] << ": " << r.err;
    EXPECT_EQ(Sorted(r.out), Sorted(k.lines)) << k.args[1];
    EXPECT_EQ(r.err, "");
  }
  for (const char* query : {"go out", "the", "to the"}) {
    Outcome r = RunLookixProgram(dir, {"word", query});
    EXPECT_EQ(r.status, 1) << query;
    EXPECT_EQ(r.err, std::string("LOOKIX: ") + query + " not found\n");
  }
}

TEST(LookixLongLineTest, AWordInALaterPieceOfALongLineFindsTheWholeLine) {
  // WORDIX reads at most 1023 bytes at a time: the second read of this line
  // starts with a hanzi and is an entry of its own, listed under "zebra";
  // the line found is the line the dictionary has.
  const std::string header = "# one\n# two\n";
  const std::string head = "\xB0\xA1 [a] /";
  const std::string tail = "\xB0\xA2 [b] /zebra/\n";
  const std::string long_line = head + std::string(1023 - head.size(), ' ') + tail;
  const std::string dictionary = header + long_line + "\xB0\xA3 [c] /horse/\n";
  ScratchDir dir;
  WriteFile(dir / "NUVRA.DIC", dictionary);
  Build(dir, test::WordixPath(), {});
  Build(dir, test::HanzixPath(), {});
  ASSERT_EQ(ItemsOf(ReadFile(dir / "WORDIX.DIC"), KeyOf("zebra"), false),
            std::vector<uint32_t>{static_cast<uint32_t>(header.size() + 1023)});

  ExpectFound(RunLookixProgram(dir, {"word", "zebra", "--raw"}), long_line);
  // A line longer than the library hands out at once is printed whole.
  const std::string longer = "\xB0\xA4 [d] /" + std::string(10000, 'y') + "/lion/\n";
  WriteFile(dir / "L.DIC", header + longer);
  Build(dir, test::HanzixPath(), {"L.DIC", "L.REV"});
  ExpectFound(RunLookixProgram(dir, {"hanzi", "\xB0\xA4", "L.DIC", "L.REV", "--raw"}), longer);
  // That piece has no headword of its own: B0 A2 begins no headword.
  EXPECT_EQ(RunLookixProgram(dir, {"hanzi", "\xB0\xA2", "--raw"}).status, 1);
  Outcome check = RunLookixProgram(dir, {"check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.out, "WORDIX.DIC: OK\nHANZIX.DIC: OK\n");
}

// A line is printed as the dictionary holds it, a NUL byte and all, and
// ends with its own line feed: never run into the next line.
TEST(LookixLineBytesTest, ALineWithNulBytesIsPrintedWhole) {
  ScratchDir dir;
  const std::string gou = "\xB9\xB7";  // 狗
  const std::string odd = gou + " [gou3] /dog/" + std::string(3, '\0') + "/\n";
  const std::string next = gou + "\xB9\xB7 [gou3 gou3] /doggy/\n";
  WriteFile(dir / "NUVRA.DIC", "# a\n# b\n" + odd + next);
  Build(dir, test::HanzixPath(), {});
  Outcome r = RunLookixProgram(dir, {"--raw", "hanzi", gou});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, odd + next);
}

}  // namespace
}  // namespace dix::lookix_test

#endif  // DIX_LOOKIX_PATH
