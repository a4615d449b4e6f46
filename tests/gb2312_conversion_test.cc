// The GB2312 table and the conversions built on it, against the C
// library's own iconv, code by code; and the C API's buffer rules.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "reader/dixread.h"
#include "reader/gb2312_table.h"
#include "reader/text_conversion.h"

namespace dix::reader {
namespace {

/// `text` converted by iconv, or none when iconv refuses any of it.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& text) {
  iconv_t convert = iconv_open(to, from);
  if (convert == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = text;
  std::string out(text.size() * 4 + 8, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  size_t in_left = in.size();
  size_t out_left = out.size();
  const size_t done = iconv(convert, &in_at, &in_left, &out_at, &out_left);
  iconv_close(convert);
  if (done == static_cast<size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string CApiUtf8(const std::string& gb2312, size_t size, int* status) {
  std::string out(size, '\x7F');
  size_t written = 12345;
  *status = dix_to_utf8(gb2312.data(), gb2312.size(), out.data(), size, &written);
  return *status == DIX_OK ? out.substr(0, written) : std::string();
}

TEST(Gb2312ConversionTest, EveryTwoByteCodeConvertsAsIconvDoes) {
  ASSERT_TRUE(HaveGb2312());
  int assigned = 0;
  for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      const std::string code = {static_cast<char>(lead), static_cast<char>(trail)};
      // GB2312's codes, each as GB18030 shows it (the two differ on the
      // middle dot and a dash); unassigned codes show one "?" per byte.
      const std::optional<std::string> expected =
          Iconv("UTF-8", "GB2312", code) ? Iconv("UTF-8", "GB18030", code) : std::nullopt;
      EXPECT_EQ(Gb2312ToUtf8(code), expected.value_or("??")) << std::hex << lead << trail;
      int status = 0;
      EXPECT_EQ(CApiUtf8(code, 8, &status), expected.value_or("??")) << std::hex << lead << trail;
      if (!expected) continue;
      ++assigned;
      // And back: each character to its code.
      EXPECT_EQ(Utf8ToGb2312(*expected).value_or("none"), code) << std::hex << lead << trail;
    }
  }
  EXPECT_GT(assigned, 7000);  // GB2312 has 7445 characters; not an empty table
}

TEST(Gb2312ConversionTest, EveryBmpCharacterHasTheCodeIconvGivesIt) {
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf8 = Utf8Of(c);
    // GB2312's code, or GB18030's where that is a GB2312 code.
    std::optional<std::string> expected = Iconv("GB2312", "UTF-8", utf8);
    if (!expected) {
      expected = Iconv("GB18030", "UTF-8", utf8);
      if (expected && !Iconv("UTF-8", "GB2312", *expected)) expected.reset();
    }
    EXPECT_EQ(Utf8ToGb2312(utf8), expected) << std::hex << static_cast<unsigned long>(c);
  }
}

TEST(Gb2312ConversionTest, BytesThatAreNoCharacter) {
  struct Case {
    const char* name;
    std::string gb2312;
    std::string utf8;
  };
  const Case cases[] = {
      {"a lead byte before an ASCII letter keeps the letter",
       "\xB0"
       "a",
       "?a"},
      {"a GBK-only code is no GB2312", "\x81\x40", "?@"},
      {"a lead byte at the end", "\xB4\xF3\xB4", "大?"},
      {"a lead byte before a line end", "a\xB4\nb", "a?\nb"},
      {"a byte no code starts with", "\xFF\xB4\xF3", "?大"},
      {"an unassigned code keeps the next in step", "\xAA\xA1\xB4\xF3", "??大"},
      {"a row past GB2312's last",
       "\xF8\xA1"
       "b",
       "??b"},
      {"a C1 byte", "\x80\xB4\xF3", "?大"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Gb2312ToUtf8(c.gb2312), c.utf8) << c.name;
    int status = 0;
    EXPECT_EQ(CApiUtf8(c.gb2312, 64, &status), c.utf8) << c.name;
  }
}

TEST(Gb2312ConversionTest, Utf8ThatHasNoGb2312Form) {
  const std::string cases[] = {
      "\xE2\x82\xAC",      // the euro sign: not in GB2312
      "\xE5\xA4",          // cut short (what else is no UTF-8: utf8_test)
      "\xF0\x9F\x98\x80",  // outside the BMP
      "\xB4\xF3",          // GB2312 bytes, not UTF-8
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(Utf8ToGb2312("a" + text)) << text;
    char out[16];
    size_t written = 99;
    EXPECT_EQ(dix_to_gb2312(text.data(), text.size(), out, sizeof out, &written), DIX_ECONVERT);
    EXPECT_EQ(written, 0u);
  }
}

TEST(Gb2312ConversionTest, CApiWritesWhatFitsAndSaysWhenItDoesNot) {
  const std::string gb2312 = "\xB4\xF3 dog";  // 大 dog: 7 bytes of UTF-8
  struct Case {
    size_t size;
    int status;
    std::string text;  // the whole buffer after the call, when DIX_OK
  };
  const Case cases[] = {
      {6, DIX_ECONVERT, ""},
      {7, DIX_OK, "大 dog"},                        // no room for the NUL: none
      {9, DIX_OK, std::string("大 dog\0\x7F", 9)},  // the NUL, and no more
  };
  for (const Case& c : cases) {
    std::string out(c.size, '\x7F');
    size_t written = 99;
    EXPECT_EQ(dix_to_utf8(gb2312.data(), gb2312.size(), out.data(), c.size, &written), c.status)
        << c.size;
    if (c.status == DIX_OK) {
      EXPECT_EQ(out, c.text) << c.size;
      EXPECT_EQ(written, 7u);
    } else {
      EXPECT_EQ(written, 0u);
    }
  }
  const std::string utf8 = "大 dog";
  char small[5];
  EXPECT_EQ(dix_to_gb2312(utf8.data(), utf8.size(), small, sizeof small, nullptr), DIX_ECONVERT);
  char exact[6];
  size_t written = 0;
  EXPECT_EQ(dix_to_gb2312(utf8.data(), utf8.size(), exact, sizeof exact, &written), DIX_OK);
  EXPECT_EQ(std::string(exact, written), gb2312);
  EXPECT_EQ(dix_to_utf8(nullptr, 3, exact, sizeof exact, nullptr), DIX_EMISUSE);
  EXPECT_EQ(dix_to_utf8(nullptr, 0, nullptr, 0, &written), DIX_OK);
  EXPECT_EQ(written, 0u);
}

TEST(Gb2312ConversionTest, ThreadsConvertAtOnceWithTheSameResults) {
  std::string line;
  for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
    line += {'\xB0', static_cast<char>(trail), ' '};
  }
  const std::string expected = Gb2312ToUtf8(line);
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::vector<char> out(line.size() * 2);
      for (int i = 0; i < 2000; ++i) {
        size_t written = 0;
        if (dix_to_utf8(line.data(), line.size(), out.data(), out.size(), &written) != DIX_OK ||
            std::string(out.data(), written) != expected) {
          ++wrong[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

}  // namespace
}  // namespace dix::reader
