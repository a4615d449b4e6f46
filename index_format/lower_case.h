// The one lower-casing of every program: ASCII capitals to lower case,
// every other byte as it is, whatever the locale. The forward builder
// compares keywords in lower case; lookups, the converter and the server
// compare words, header names and schemes so.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "index_format/byte_lanes.h"

namespace dix {

/// Whether `c` is an ASCII capital, 'A' to 'Z'.
inline bool IsAsciiUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

/// Lower-cases `c` if it is an ASCII capital.
inline char LowerAscii(char c) {
  return IsAsciiUpper(c) ? static_cast<char>(c | 0x20) : c;
}

/// Whether `a` and `b` are the same bytes but for the case of ASCII letters.
inline bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

/// Lower-cases the `length` bytes at `text` in place, eight bytes at a
/// time: a byte below 0x80 whose low seven bits lie in 'A'..'Z' gains 0x20.
inline void LowerCase(char* text, int length) {
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t x;
    std::memcpy(&x, text + i, 8);
    x |= LanesInRange(x, 'A', 'Z') >> 2;  // 0x80 >> 2 is the 0x20 of lower case
    std::memcpy(text + i, &x, 8);
  }
  for (; i < length; ++i) text[i] = LowerAscii(text[i]);
}

}  // namespace dix
