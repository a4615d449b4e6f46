// The search for the line feed that ends a line: whole blocks of the line
// at a time instead of a call per line. The reader's buffer has room after
// its data, so a block may run past the bytes searched.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dix {

/// Bytes past the `n` searched that FindLineFeed may read (and ignores).
inline constexpr size_t kLineFeedOverread = 16;

/// Index of the first line feed among the `n` bytes at `p`, n when there is
/// none; eight bytes at a time. REQUIRES: n + kLineFeedOverread bytes
/// readable at `p`.
inline size_t FindLineFeedPortable(const char* p, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  for (size_t i = 0; i < n; i += 8) {
    if constexpr (std::endian::native == std::endian::little) {
      uint64_t x;
      std::memcpy(&x, p + i, 8);
      x ^= kOnes * '\n';
      // The lowest flagged lane is the first zero one; lanes above it may be
      // flagged falsely by the borrow, and are not looked at.
      const uint64_t zero = (x - kOnes) & ~x & kHigh;
      if (zero != 0) {
        const size_t at = i + static_cast<size_t>(std::countr_zero(zero)) / 8;
        return at < n ? at : n;
      }
    } else {
      for (size_t j = i; j < i + 8 && j < n; ++j) {
        if (p[j] == '\n') return j;
      }
    }
  }
  return n;
}

#if defined(__SSE2__)
/// As FindLineFeedPortable, sixteen bytes at a time.
inline size_t FindLineFeedSse2(const char* p, size_t n) {
  const __m128i feed = _mm_set1_epi8('\n');
  for (size_t i = 0; i < n; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, feed)));
    if (found != 0) {
      const size_t at = i + static_cast<size_t>(std::countr_zero(found));
      return at < n ? at : n;
    }
  }
  return n;
}
#endif

/// The search the reader uses (SSE2 is part of every x86-64).
inline size_t FindLineFeed(const char* p, size_t n) {
#if defined(__SSE2__)
  return FindLineFeedSse2(p, n);
#else
  return FindLineFeedPortable(p, n);
#endif
}

}  // namespace dix
