// The headword scan against the scan done a byte at a time over the length
// strlen gives, on generated lines: hanzi, symbols, ASCII, the stop bytes,
// NULs and lead bytes at the very end. Each line sits in a buffer of exactly
// its bytes and the NUL, so a read past the NUL is caught by the address
// sanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "index_format/hanzi_slot.h"
#include "index_format/headword_scan.h"

namespace dix {
namespace {

using Calls = std::vector<std::pair<int, int>>;

// The rule as plainly as it is said: up to the first "[", "/" or line feed
// within strlen bytes; from 0xB0 a hanzi of two bytes, from 0xA1 a symbol
// of two, anything else one byte.
Calls Reference(const char* text) {
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  const int length = static_cast<int>(std::strlen(text));
  Calls calls;
  if (length == 0) return calls;
  const int leading = (t[0] - 0xB0) * 94 + (t[1] - 0xA1);
  const bool leading_hanzi = t[0] >= 0xB0;
  int q = 2;
  while (q < length && t[q] != '[' && t[q] != '/' && t[q] != '\n') {
    if (t[q] >= 0xB0) {
      const int slot = (t[q] - 0xB0) * 94 + (t[q + 1] - 0xA1);
      const bool valid = slot >= 0 && slot < kSlots;
      if (valid && !(leading_hanzi && slot == leading)) calls.push_back({q, slot});
      q += 2;
    } else if (t[q] >= 0xA1) {
      q += 2;
    } else {
      q += 1;
    }
  }
  return calls;
}

Calls Scanned(const std::vector<char>& buffer) {
  Calls calls;
  ForEachLaterHanzi(buffer.data(), [&](int q, int slot) { calls.push_back({q, slot}); });
  return calls;
}

// A byte of a headword-like line: mostly hanzi bytes, with every other
// kind of byte now and then.
uint8_t SomeByte(std::mt19937& random) {
  static const uint8_t kSpecial[] = {'[',  '/',  '\n', '\0', '\r', ' ',  ']',  'a',  '7',  0x80,
                                     0xA0, 0xA1, 0xAF, 0xB0, 0xF7, 0xF8, 0xFE, 0xFF, 0x5B, 0x2F};
  switch (random() % 4) {
    case 0:
      return kSpecial[random() % sizeof kSpecial];
    case 1:
      return static_cast<uint8_t>(random());
    default:
      return static_cast<uint8_t>(0xA1 + random() % 0x5F);
  }
}

TEST(HeadwordScanDifferentialTest, GeneratedLinesScanAsByteAtATime) {
  std::mt19937 random(20261223);
  for (int round = 0; round < 200000; ++round) {
    const size_t length = random() % 24;
    std::vector<char> buffer(length + 1, '\0');
    for (size_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(SomeByte(random));
    // Entry lines begin with a hanzi lead byte, but the rule takes any.
    if (length > 0 && random() % 4 != 0) buffer[0] = static_cast<char>(0xB0 + random() % 0x50);
    const Calls expected = Reference(buffer.data());
    ASSERT_EQ(Scanned(buffer), expected) << "round " << round;
  }
}

TEST(HeadwordScanDifferentialTest, EveryPairOfBytesAfterAHanzi) {
  // Two bytes after the first character, then the NUL: every lead byte at
  // the end of the text, every trail byte, every stop.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      for (int end : {2, 3, 4}) {
        std::vector<char> buffer = {'\xC0', '\xA1', static_cast<char>(a), static_cast<char>(b)};
        buffer.resize(static_cast<size_t>(end));
        buffer.push_back('\0');
        ASSERT_EQ(Scanned(buffer), Reference(buffer.data())) << a << " " << b << " " << end;
      }
    }
  }
}

}  // namespace
}  // namespace dix
