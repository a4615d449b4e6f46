#include "index_format/sense_masks.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dix {
namespace {

// One 64-byte word of bitmaps, a byte at a time.
void ScalarWord(const unsigned char* bytes, int n, uint64_t& letters, uint64_t& ends) {
  letters = 0;
  ends = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char b = bytes[i];
    if (b >= 'a' && b <= 'z') letters |= uint64_t{1} << i;
    if (b == '/' || b == '\n' || b == 0) ends |= uint64_t{1} << i;
  }
}

#if defined(__SSE2__)
// One 64-byte word of bitmaps, 16 bytes at a time. REQUIRES: 64 readable bytes.
void Sse2Word(const unsigned char* bytes, uint64_t& letters, uint64_t& ends) {
  // 'a' .. 'z' moved to the bottom of the signed range, so that one signed
  // compare tells them.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
  const __m128i below = _mm_set1_epi8(static_cast<char>(-128 + 26));
  const __m128i slash = _mm_set1_epi8('/');
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  letters = 0;
  ends = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
    __m128i letter = _mm_cmplt_epi8(_mm_add_epi8(x, shift), below);
    __m128i end = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, slash), _mm_cmpeq_epi8(x, feed)),
                               _mm_cmpeq_epi8(x, zero));
    letters |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(letter))) << (16 * i);
    ends |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(end))) << (16 * i);
  }
}
#endif

}  // namespace

bool LanesAvailable(MaskLanes lanes) {
#if defined(__SSE2__)
  (void)lanes;
  return true;
#else
  return lanes == MaskLanes::kScalar;
#endif
}

MaskLanes BestLanes() {
  return LanesAvailable(MaskLanes::kSse2) ? MaskLanes::kSse2 : MaskLanes::kScalar;
}

void SenseMasks::Reserve(size_t words) {
  if (words <= kInlineWords) return;
  heap_.resize(3 * words);
  letters = heap_.data();
  ends = letters + words;
  starts = ends + words;
}

void MakeSenseMasks(const unsigned char* text, int from, int length, int readable, MaskLanes lanes,
                    SenseMasks& masks) {
  masks.base = from;
  const size_t words = static_cast<size_t>((length - from) / 64 + 1);
  masks.Reserve(words);
  masks.words = words;
  uint64_t before = 0;  // whether the byte before the word is a letter, in bit 63
  for (size_t w = 0; w < words; ++w) {
    const int at = masks.base + static_cast<int>(64 * w);
    const int n = length - at < 64 ? length - at : 64;
    uint64_t letters;
    uint64_t ends;
#if defined(__SSE2__)
    if (lanes == MaskLanes::kSse2) {
      if (readable - at >= 64) {
        Sse2Word(text + at, letters, ends);
      } else {
        // Near the end of what may be read: the bytes copied out first.
        unsigned char tail[64] = {};
        std::memcpy(tail, text + at, static_cast<size_t>(n));
        Sse2Word(tail, letters, ends);
      }
      if (n < 64) {
        letters &= ~(~uint64_t{0} << n);
        ends &= ~(~uint64_t{0} << n);
      }
    } else {
      ScalarWord(text + at, n, letters, ends);
    }
#else
    (void)lanes;
    ScalarWord(text + at, n, letters, ends);
#endif
    if (n < 64) ends |= uint64_t{1} << n;  // the end of the text
    masks.letters[w] = letters;
    masks.ends[w] = ends;
    masks.starts[w] = letters & ~(letters << 1 | before >> 63);
    before = letters;
  }
}

}  // namespace dix
