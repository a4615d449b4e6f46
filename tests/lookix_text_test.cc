// LOOKIX's text handling: GB2312 and UTF-8 through iconv, what counts as a
// hanzi query, and where the builders' line reads begin.
#ifdef DIX_LOOKIX_PATH

#include <gtest/gtest.h>

#include <string>

#include "check/dictionary_text.h"
#include "reader/text_conversion.h"

namespace dix::lookix {
namespace {

using check::DictionaryText;
using reader::Gb2312ToUtf8;
using reader::IsGb2312Hanzi;
using reader::Utf8ToGb2312;

TEST(LookixTextTest, QueriesConvertFromUtf8OnlyWhenGb2312HasThem) {
  EXPECT_EQ(Utf8ToGb2312("大").value_or("none"), "\xB4\xF3");
  EXPECT_EQ(Utf8ToGb2312("中国").value_or("none"), "\xD6\xD0\xB9\xFA");
  EXPECT_EQ(Utf8ToGb2312("ab").value_or("none"), "ab");
  EXPECT_FALSE(Utf8ToGb2312("€"));         // not in GB2312
  EXPECT_FALSE(Utf8ToGb2312("\xE5\xA4"));  // cut UTF-8
  EXPECT_FALSE(Utf8ToGb2312("\xB4\xF3"));  // GB2312 bytes are no UTF-8
}

TEST(LookixTextTest, LinesConvertToUtf8AndStrayBytesShowAsQuestionMarks) {
  EXPECT_EQ(Gb2312ToUtf8("\xB4\xF3 [da4] /big/\n"), "大 [da4] /big/\n");
  // A lead byte with no trail byte, inside and at the end.
  EXPECT_EQ(Gb2312ToUtf8("a\xB4\nb"), "a?\nb");
  EXPECT_EQ(Gb2312ToUtf8("\xB4\xF3\xB4"), "大?");
  EXPECT_EQ(Gb2312ToUtf8("\xFF\xB4\xF3"), "?大");
}

TEST(LookixTextTest, OnlyOneGb2312HanziIsAHanziQuery) {
  struct Case {
    std::string bytes;
    bool hanzi;
  };
  const Case cases[] = {
      {"\xB0\xA1", true},   // 1601, the first
      {"\xF7\xFE", true},   // 8794, the last
      {"\xB4\xF3", true},   // 大
      {"\xAF\xFE", false},  // below the hanzi rows
      {"\xA1\xA3", false},  // a symbol
      {"\xF8\xA1", false},  // past the last row
      {"\xB0\xA0", false},  // trail byte too low
      {"\xB0\xFF", false},  // trail byte too high
      {"\xB0", false},      // half a character
      {"\xB0\xA1\xB0\xA1", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsGb2312Hanzi(c.bytes), c.hanzi) << c.bytes.size();
}

TEST(LookixTextTest, ReadsStartAtLinesAndAtEveryFullPieceOfALongLine) {
  // A 2500-byte line, then a short one. Reads of at most 1023 bytes start
  // it at 0, 1023 and 2046; reads of 2047 bytes at 0 and 2047.
  const std::string dictionary = std::string(2499, 'x') + "\n" + "ab\n";
  DictionaryText text(dictionary);
  for (uint32_t at : {0u, 1023u, 2046u, 2500u})
    EXPECT_TRUE(text.IsReadStart(at, kForwardLayout)) << at;
  for (uint32_t at : {1u, 1022u, 1024u, 2047u, 2499u, 2501u}) {
    EXPECT_FALSE(text.IsReadStart(at, kForwardLayout)) << at;
  }
  for (uint32_t at : {0u, 2047u, 2500u}) EXPECT_TRUE(text.IsReadStart(at, kReverseLayout)) << at;
  EXPECT_FALSE(text.IsReadStart(1023, kReverseLayout));

  EXPECT_EQ(text.PieceAt(1023, kForwardLayout), std::string(1023, 'x'));
  EXPECT_EQ(text.PieceAt(2046, kForwardLayout), std::string(453, 'x') + "\n");
  EXPECT_EQ(text.PieceAt(2500, kForwardLayout), "ab\n");
  EXPECT_EQ(text.LineAt(1023), std::string(1476, 'x') + "\n");
  // A last line without a line feed runs to the end of the file.
  EXPECT_EQ(DictionaryText("ab\ncd").LineAt(3), "cd");
}

}  // namespace
}  // namespace dix::lookix

#endif  // DIX_LOOKIX_PATH
