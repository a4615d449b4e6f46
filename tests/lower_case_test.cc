// The one lower-casing (index_format/lower_case.h): ASCII capitals only,
// whatever the locale, so that GB2312 and UTF-8 bytes never change.
#include "index_format/lower_case.h"

#include <gtest/gtest.h>

#include <string>

namespace dix {
namespace {

TEST(LowerCaseTest, OnlyAsciiCapitalsChange) {
  // Every byte, at every place of the eight-byte lanes: bytes 0xC1-0xDA
  // (Latin-1's capitals, GB2312 lead bytes) share the low bits of 'A'-'Z'.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (size_t shift = 0; shift < 8; ++shift) {
    std::string text = std::string(shift, '.') + all;
    std::string lowered = text;
    LowerCase(lowered.data(), static_cast<int>(lowered.size()));
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      const char want = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      ASSERT_EQ(lowered[i], want) << "byte 0x" << std::hex << (static_cast<int>(c) & 0xFF);
      ASSERT_EQ(LowerAscii(c), want);
    }
  }
}

TEST(LowerCaseTest, SameIgnoringCaseOfAsciiLettersAlone) {
  struct Case {
    std::string a;
    std::string b;
    bool same;
  };
  const Case cases[] = {
      {"Chunked", "chunked", true},
      {"HTTP://", "http://", true},
      {"", "", true},
      {"chunk", "chunked", false},
      {"\xC1", "\xE1", false},  // Latin-1's A-acute and a-acute; GB2312 bytes
      {"[", "{", false},        // 0x5B and 0x7B differ by the case bit too
      {"@", "`", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameIgnoringAsciiCase(c.a, c.b), c.same) << c.a;
}

}  // namespace
}  // namespace dix
