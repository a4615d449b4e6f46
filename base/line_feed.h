// Where the line feeds are: a bit for each of 64 bytes, so that the reader
// finds the end of each line from a mask made once per 64 bytes instead of
// searching every line anew. The reader's buffer has room after its data,
// so a block may run past the bytes that count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dix {

/// Bytes a line feed mask is made of.
inline constexpr size_t kFeedBlock = 64;

/// Bit i set where p[i] is a line feed, for the 64 bytes at `p`; eight
/// bytes at a time. REQUIRES: 64 readable bytes at `p`.
inline uint64_t FeedMaskPortable(const char* p) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  uint64_t mask = 0;
  for (size_t i = 0; i < kFeedBlock; i += 8) {
    uint64_t bits = 0;
    for (size_t j = 0; j < 8; ++j) {
      bits |= static_cast<uint64_t>(static_cast<unsigned char>(p[i + j])) << (8 * j);
    }
    // A lane's high bit is clear exactly where the lane was a feed.
    const uint64_t t = bits ^ (kOnes * '\n');
    const uint64_t nonzero = ((t & kLow7) + kLow7) | t;
    const uint64_t feeds = ~nonzero & ~kLow7;  // the high bit of each feed lane
    // The eight high bits, gathered into one byte.
    mask |= ((feeds >> 7) * 0x0102040810204080ULL >> 56) << i;
  }
  return mask;
}

#if defined(__SSE2__)
/// As FeedMaskPortable, sixteen bytes at a time.
inline uint64_t FeedMaskSse2(const char* p) {
  const __m128i feed = _mm_set1_epi8('\n');
  uint64_t mask = 0;
  for (size_t i = 0; i < kFeedBlock; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, feed)));
    mask |= static_cast<uint64_t>(found) << i;
  }
  return mask;
}
#endif

/// The mask the reader uses (SSE2 is part of every x86-64).
inline uint64_t FeedMask(const char* p) {
#if defined(__SSE2__)
  return FeedMaskSse2(p);
#else
  return FeedMaskPortable(p);
#endif
}

}  // namespace dix
