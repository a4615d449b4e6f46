// Readings in tone marks, and the parts of a dictionary line.
#include "reader/tone_marks.h"

#include <gtest/gtest.h>

#include "reader/entry_fields.h"

namespace dix::reader {
namespace {

TEST(ToneMarksTest, MarkGoesWhereLearnersExpectIt) {
  struct Case {
    const char* reading;
    const char* marked;
  };
  const Case cases[] = {
      {"dian4 nao3", "diàn nǎo"},
      {"ma1 ma2 ma3 ma4 ma5", "mā má mǎ mà ma"},
      {"gou3", "gǒu"},         // "ou": on the o
      {"hui4", "huì"},         // no a, e or ou: the last vowel
      {"liu2", "liú"},         // likewise
      {"xue2", "xué"},         // e before the last vowel
      {"lu:4 nu:3", "lǜ nǚ"},  // u: is ü
      {"Lu:3", "Lǚ"},          // capitals keep their case
      {"Bei3 jing1", "Běi jīng"},
      {"An1 hui1", "Ān huī"},
      {"Ou1 zhou1", "Ōu zhōu"},
      {"lu:e4", "lüè"},  // ü stays when the mark is on e
      {"r5", "r"},       // neutral tone without vowel
      {"m2", "m2"},      // no vowel to mark
      {"xx5", "xx"},
      {"A A zhi4", "A A zhì"},  // letters without tone stay
      {"yi1 , er4", "yī , èr"},
      {"dian4nao3", "diànnǎo"},
      {"", ""},
      {"shi6", "shi6"},  // no such tone
  };
  for (const Case& c : cases) EXPECT_EQ(ToneMarks(c.reading), c.marked) << c.reading;
}

TEST(ToneMarksTest, BracketsOfALineMarkedAndNothingElse) {
  struct Case {
    const char* text;
    const char* marked;
  };
  const Case cases[] = {
      {"狗 [gou3] /dog/CL:只[zhi1],条[tiao2]/", "狗 [gǒu] /dog/CL:只[zhī],条[tiáo]/"},
      {"绿 [lu:4] /green/", "绿 [lǜ] /green/"},
      {"variant of 够[gou4]", "variant of 够[gòu]"},
      // Tone numbers outside brackets are the senses' own words.
      {"ma1 /Tea 2 Go/", "ma1 /Tea 2 Go/"},
      {"[] [ma3]", "[] [mǎ]"},
      {"see [ma3", "see [ma3"},       // never closed
      {"a] [ma3] b]", "a] [mǎ] b]"},  // a "]" alone stays
      {"[a [ma3]", "[a [mǎ]"},        // up to the first "]"
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BracketedToneMarks(c.text), c.marked) << c.text;
}

TEST(SplitEntryTest, LinesTakenApart) {
  struct Case {
    const char* line;
    const char* headword;
    const char* reading;
    std::vector<std::string_view> senses;
  };
  const Case cases[] = {
      {"\xB4\xF3 [da4] /big/large/\n", "\xB4\xF3", "da4", {"big", "large"}},
      {"\xB4\xF3 [ da4 ] / big //large /\r\n", "\xB4\xF3", "da4", {"big", "large"}},
      {"\xB4\xF3 /big", "\xB4\xF3", "", {"big"}},
      {"\xB4\xF3 [da4]", "\xB4\xF3", "da4", {}},
      // A bracket after the first slash is part of a sense.
      {"\xB4\xF3 /see [x]/", "\xB4\xF3", "", {"see [x]"}},
      // An unclosed bracket: the rest is the reading.
      {"\xB4\xF3 [da4 /x/", "\xB4\xF3", "da4 /x/", {}},
  };
  for (const Case& c : cases) {
    const EntryFields fields = SplitEntry(c.line);
    EXPECT_EQ(fields.headword, c.headword) << c.line;
    EXPECT_EQ(fields.reading, c.reading) << c.line;
    EXPECT_EQ(fields.senses, c.senses) << c.line;
  }
}

}  // namespace
}  // namespace dix::reader
