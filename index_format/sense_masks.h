// Bitmaps of a line for keyword extraction: which bytes are letters and
// which may end a sense, one bit per byte, found 16 bytes at a time with
// SSE2 or byte by byte on other machines. Inline: keyword extraction makes
// them word by word as its walk goes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dix {

/// How the bitmaps are made. Both give the same bits.
enum class MaskLanes { kScalar, kSse2 };

/// Whether this build and machine can make bitmaps with `lanes`.
constexpr bool LanesAvailable(MaskLanes lanes) {
#if defined(__SSE2__)
  (void)lanes;
  return true;
#else
  return lanes == MaskLanes::kScalar;
#endif
}
/// The fastest lanes available.
constexpr MaskLanes BestLanes() {
  return LanesAvailable(MaskLanes::kSse2) ? MaskLanes::kSse2 : MaskLanes::kScalar;
}

/// The bytes that may end a sense, in the bitmaps: "/", line feed, NUL, and
/// the other bytes below the line feed (which are no end, to be told by
/// the byte: one compare less for every 16 bytes).
inline bool MayEndSense(unsigned char b) {
  return b == '/' || b <= '\n';
}

#if defined(__SSE2__)
namespace sse2_masks {

/// The 16 bytes at `at`; near the end of what may be read, the readable
/// ones copied out first (the rest 0). kWide: 16 bytes are readable.
template <bool kWide>
inline __m128i Block(const unsigned char* text, int at, int readable) {
  if (kWide || at + 16 <= readable) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
  }
  unsigned char tail[16] = {};
  std::memcpy(tail, text + at, static_cast<size_t>(readable - at));
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail));
}

}  // namespace sse2_masks
#endif

/// Whether a text of `length` bytes with `readable` bytes readable has
/// room for the bitmaps to be made 64 bytes at a time, without a test.
constexpr bool IsWide(int length, int readable) {
  return readable - length >= 64;
}

/// Where the senses of `text` start: just after the first "]" among bytes
/// 1 to `length` - 1 that comes before any NUL; -1 when there is none or
/// byte 0 is a NUL. Reads no byte from `readable` on.
/// REQUIRES: 0 <= length < readable; LanesAvailable(kLanes); kWide only if
/// IsWide(length, readable).
template <MaskLanes kLanes, bool kWide>
[[gnu::always_inline]] inline int SensesStart(const unsigned char* text, int length, int readable) {
  if (length < 2 || text[0] == 0) return -1;
#if defined(__SSE2__)
  if constexpr (kLanes == MaskLanes::kSse2) {
    const __m128i bracket = _mm_set1_epi8(']');
    const __m128i zero = _mm_setzero_si128();
    for (int at = 1; at <= length; at += 16) {
      const __m128i x = sse2_masks::Block<kWide>(text, at, readable);
      const auto found = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, bracket), _mm_cmpeq_epi8(x, zero))));
      if (found != 0) {
        const int p = at + std::countr_zero(found);
        return p < length && text[p] == ']' ? p + 1 : -1;
      }
    }
    return -1;
  }
#endif
  (void)readable;
  for (int p = 1; p < length && text[p] != 0; ++p) {
    if (text[p] == ']') return p + 1;
  }
  return -1;
}

/// One word of the bitmaps, for bytes `at` to `at` + 63 of `text`: in
/// `letters` 'a' .. 'z' and 'A' .. 'Z', in `ends` the bytes
/// MayEndSense takes. Bits for bytes after `length` are unspecified. Reads
/// no byte from `readable` on. REQUIRES: at <= length < readable;
/// LanesAvailable(kLanes); kWide only if IsWide(length, readable).
template <MaskLanes kLanes, bool kWide>
[[gnu::always_inline]] inline void MaskWord(const unsigned char* text, int at, int length,
                                            int readable, uint64_t& letters, uint64_t& ends) {
  letters = 0;
  ends = 0;
#if defined(__SSE2__)
  if constexpr (kLanes == MaskLanes::kSse2) {
    // 'a' .. 'z' moved to the bottom of the signed range, so that one signed
    // compare tells them; a capital ORed with 0x20 is its small letter, and
    // no other byte becomes one.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
    const __m128i below = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    // Blocks up to the one that holds byte `length`.
    for (int i = 0; i < 4 && 16 * i <= length - at; ++i) {
      const __m128i x = sse2_masks::Block<kWide>(text, at + 16 * i, readable);
      const __m128i y = _mm_or_si128(x, _mm_set1_epi8(0x20));
      const __m128i letter = _mm_cmplt_epi8(_mm_add_epi8(y, shift), below);
      const __m128i end =
          _mm_or_si128(_mm_cmpeq_epi8(x, slash), _mm_cmpeq_epi8(_mm_subs_epu8(x, feed), zero));
      letters |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(letter)))
                 << (16 * i);
      ends |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(end))) << (16 * i);
    }
    return;
  }
#endif
  (void)readable;
  const int n = length - at < 64 ? length - at + 1 : 64;
  for (int i = 0; i < n; ++i) {
    const unsigned char b = text[at + i];
    const unsigned char folded = b | 0x20;
    if (folded >= 'a' && folded <= 'z') letters |= uint64_t{1} << i;
    if (MayEndSense(b)) ends |= uint64_t{1} << i;
  }
}

}  // namespace dix
