// Eight ASCII bytes at a time, for the forward builder's hot loops.
#pragma once

#include <cstdint>

namespace dix {

/// The high bit of each byte lane.
inline constexpr uint64_t kLaneHighBits = 0x8080808080808080ULL;

/// For the eight bytes of `x`, the high bit of each lane set where the byte
/// lies in `first` .. `last` (ASCII, first <= last), clear elsewhere (bytes
/// from 0x80 up included).
constexpr uint64_t LanesInRange(uint64_t x, unsigned char first, unsigned char last) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  // No lane can carry into the next: seven bits plus at most 0x80.
  uint64_t low7 = x & ~kLaneHighBits;
  uint64_t at_least_first = low7 + (0x80u - first) * kOnes;
  uint64_t above_last = low7 + (0x7Fu - last) * kOnes;
  return at_least_first & ~above_last & ~x & kLaneHighBits;
}

}  // namespace dix
