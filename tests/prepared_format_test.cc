/*
 * Writes each case's two numbers through PreparedFormat and through Format and expects the same
 * text from both.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/format.h"
#include "base/messages.h"

namespace dix {
namespace {

std::string Prepared(const char* format, std::initializer_list<long long> numbers) {
  PreparedFormat prepared(format);
  // Write gets a pointer but no size, so bound() must cover the longest text. A returned end
  // beyond the bytes written would leave '?' in the result and fail the comparison.
  std::string out(prepared.bound(), '?');
  char* end = prepared.Write(out.data(), numbers);
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

// A prepared format prints exactly what the general formatter prints.
TEST(PreparedFormatTest, MatchesTheGeneralFormatter) {
  struct Case {
    const char* format;
    long long a, b;
  };
  const Case cases[] = {
      {msg::kProgress, 0, 0},
      {msg::kProgress, 9, 10},
      {msg::kProgress, 99, 100},
      {msg::kProgress, 123456789, 2147483647},
      {msg::kProgress, -1, -2147483648LL},
      {msg::kProgress, 4294967295LL, 4294967296LL},
      {msg::kJoinProgress, 7, 0},
      {msg::kJoinProgress, 123456, 0},
      {msg::kSpillProgress, 9998, 0},
      {"%03d|%X|%%|%5ld", 7, 255},
      {"no numbers at all, and a rather long literal text around them", 1, 2},
  };
  for (const Case& c : cases) {
    // Both numbers are passed even to the last format, which uses neither, so surplus numbers must
    // not alter the text.
    EXPECT_EQ(Prepared(c.format, {c.a, c.b}), Format(c.format, c.a, c.b)) << c.format;
  }
}

}  // namespace
}  // namespace dix
