// The numbers of the index files: 3-byte items and 4-byte table entries,
// least significant byte first.
#pragma once

#include <cstdint>

namespace dix {

inline uint32_t Get24(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

inline uint32_t Get32(const uint8_t* p) {
  return Get24(p) | (static_cast<uint32_t>(p[3]) << 24);
}

/// Stores the low three bytes of `v`.
inline void Put24(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
}

inline void Put32(uint8_t* p, uint32_t v) {
  Put24(p, v);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace dix
