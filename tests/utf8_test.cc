// The one UTF-8 decoder (base/utf8.h) that DICCONV, LOOKIX, LOOKIXD and
// the reader library read their text with: what is well-formed and what
// is not, at the edges of each rule.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace dix {
namespace {

TEST(Utf8Test, DecodesWellFormedBytesAndNothingElse) {
  struct Case {
    const char* name;
    std::string bytes;
    char32_t first;  ///< the first character, kNotUtf8 when the bytes are no UTF-8
  };
  const Case cases[] = {
      {"one byte", "a", U'a'},
      {"the NUL", std::string(1, '\0'), 0},
      {"the last byte of one", "\x7F", 0x7F},
      {"two bytes, the first", "\xC2\x80", 0x80},
      {"two bytes, the last", "\xDF\xBF", 0x7FF},
      {"three bytes, the first", "\xE0\xA0\x80", 0x800},
      {"three bytes: 电", "\xE7\x94\xB5", 0x7535},
      {"just below the surrogates", "\xED\x9F\xBF", 0xD7FF},
      {"just above the surrogates", "\xEE\x80\x80", 0xE000},
      {"three bytes, the last", "\xEF\xBF\xBF", 0xFFFF},
      {"four bytes, the first", "\xF0\x90\x80\x80", 0x10000},
      {"four bytes: an emoji", "\xF0\x9F\x98\x80", 0x1F600},
      {"four bytes, the last", "\xF4\x8F\xBF\xBF", 0x10FFFF},
      // Overlong forms: a shorter one exists.
      {"overlong 2-byte C0", "\xC0\xAF", kNotUtf8},
      {"overlong 2-byte C1", "\xC1\xBF", kNotUtf8},
      {"overlong 3-byte", "\xE0\x9F\xBF", kNotUtf8},
      {"overlong 3-byte NUL", "\xE0\x80\x80", kNotUtf8},
      {"overlong 4-byte", "\xF0\x8F\xBF\xBF", kNotUtf8},
      // Surrogates are UTF-16's, never characters.
      {"the first surrogate", "\xED\xA0\x80", kNotUtf8},
      {"the last surrogate", "\xED\xBF\xBF", kNotUtf8},
      // Past U+10FFFF, and lead bytes no character starts with.
      {"past U+10FFFF", "\xF4\x90\x80\x80", kNotUtf8},
      {"lead F5", "\xF5\x80\x80\x80", kNotUtf8},
      {"lead F7", "\xF7\xBF\xBF\xBF", kNotUtf8},
      {"lead F8", "\xF8\x88\x80\x80\x80", kNotUtf8},
      {"lead FE", "\xFE", kNotUtf8},
      {"lead FF", "\xFF", kNotUtf8},
      // Continuation bytes alone, and sequences cut short.
      {"a continuation byte alone", "\x80", kNotUtf8},
      {"the last continuation byte alone", "\xBF", kNotUtf8},
      {"2-byte cut", "\xC2", kNotUtf8},
      {"3-byte cut after 2", "\xE7\x94", kNotUtf8},
      {"4-byte cut after 3", "\xF0\x9F\x98", kNotUtf8},
      {"3-byte broken by ASCII", "\xE7\x94z", kNotUtf8},
      {"2-byte followed by a lead", "\xC2\xC2\x80", kNotUtf8},
      // GB2312 bytes, which the programs are handed by mistake.
      {"GB2312 大", "\xB4\xF3", kNotUtf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t at = 0;
    EXPECT_EQ(NextUtf8(c.bytes, at), c.first);
    // Past the character, or where it was when there is none.
    EXPECT_EQ(at, c.first == kNotUtf8 ? 0 : c.bytes.size());
    EXPECT_EQ(IsUtf8(c.bytes), c.first != kNotUtf8);
    // Among other characters, the same.
    EXPECT_EQ(IsUtf8("a" + c.bytes + "\xE7\x94\xB5"), c.first != kNotUtf8);
  }
  EXPECT_TRUE(IsUtf8(""));
}

TEST(Utf8Test, PrefixesEndBetweenCharacters) {
  const std::string text = "a\xE7\x94\xB5\xF0\x9F\x98\x80";  // a, 电, an emoji
  const size_t cuts[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {7, 4}, {8, 8}, {20, 8}};
  for (const auto& [most, kept] : cuts) {
    EXPECT_EQ(Utf8Prefix(text, most), text.substr(0, kept)) << most;
  }
}

}  // namespace
}  // namespace dix
