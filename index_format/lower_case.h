// The forward builder's lower-casing: ASCII capitals to lower case, every
// other byte as it is. Keywords are compared in lower case.
#pragma once

#include <cstdint>
#include <cstring>

#include "index_format/byte_lanes.h"

namespace dix {

/// Lower-cases `c` if it is an ASCII capital.
inline char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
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
