#include "index_format/keywords.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "index_format/sense_masks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dix {
namespace {

constexpr std::string_view kStopWords[] = {
    "in",  "on",  "of",  "at",  "by",  "it",   "be",   "is",   "am",   "up",  "go",  "off",
    "not", "out", "all", "old", "to",  "make", "down", "take", "abbr", "adv", "and", "col",
    "etc", "for", "giv", "hon", "one", "pol",  "qqq",  "sur",  "the",  "with"};

// Bitmap walks over SenseMasks words; `base` is the position of bit 0.

// The first set bit at or after `from`. REQUIRES: there is one.
int NextSet(const uint64_t* bits, int base, int from) {
  size_t w = static_cast<size_t>(from - base) / 64;
  uint64_t x = bits[w] & (~uint64_t{0} << ((from - base) % 64));
  while (x == 0) x = bits[++w];
  return base + static_cast<int>(64 * w) + std::countr_zero(x);
}

// The first clear bit at or after `from`. REQUIRES: there is one.
int NextClear(const uint64_t* bits, int base, int from) {
  size_t w = static_cast<size_t>(from - base) / 64;
  uint64_t x = ~bits[w] & (~uint64_t{0} << ((from - base) % 64));
  while (x == 0) x = ~bits[++w];
  return base + static_cast<int>(64 * w) + std::countr_zero(x);
}

// The set bits in [from, to), counted no further than most + 1.
int CountUpTo(const uint64_t* bits, int base, int from, int to, int most) {
  if (from >= to) return 0;
  const size_t first = static_cast<size_t>(from - base) / 64;
  const size_t last = static_cast<size_t>(to - 1 - base) / 64;
  int n = 0;
  for (size_t w = first; w <= last; ++w) {
    uint64_t x = bits[w];
    if (w == first) x &= ~uint64_t{0} << ((from - base) % 64);
    if (w == last) x &= ~uint64_t{0} >> (63 - (to - 1 - base) % 64);
    for (; x != 0; x &= x - 1) {
      if (++n > most) return n;
    }
  }
  return n;
}

// Stop words count as words but are kept only when alone in a sense.
void Keep(std::string_view word, int words_in_sense, std::vector<std::string_view>& keywords);

// The senses of a line whose bitmaps are one word (bit i for byte c + i):
// the walk of ExtractKeywords with every step a bit operation.
void SensesInOneWord(const char* text, int c, int L, const SenseMasks& masks, int word_limit,
                     std::vector<std::string_view>& keywords) {
  const uint64_t letters = masks.letters[0];
  const uint64_t starts = masks.starts[0];
  uint64_t ends = masks.ends[0];
  uint64_t open = ~uint64_t{0};  // the bits from the sense's start on
  for (;;) {
    const int e = std::countr_zero(ends);
    if (c + e >= L || text[c + e] == 0) return;  // not closed
    const uint64_t words = starts & open & ((uint64_t{1} << e) - 1);
    int n = 0;
    for (uint64_t x = words; x != 0 && n <= word_limit; x &= x - 1) ++n;
    if (n <= word_limit) {
      for (uint64_t x = words; x != 0; x &= x - 1) {
        const int h = std::countr_zero(x);
        const int m = std::countr_zero(~letters & (~uint64_t{0} << h));
        Keep(std::string_view(text + c + h, static_cast<size_t>(m - h)), n, keywords);
      }
    }
    if (text[c + e] == '\n') return;
    open = ~uint64_t{0} << (e + 1);
    ends &= ends - 1;
  }
}

void Keep(std::string_view word, int words_in_sense, std::vector<std::string_view>& keywords) {
  if (word.size() >= 2 && (words_in_sense == 1 || MayIndex(word))) keywords.push_back(word);
}

}  // namespace

// The stop words packed into numbers (two to four letters, first letter
// highest), in a table with one slot per word under a multiplicative hash.
struct StopTable {
  uint32_t multiplier;
  std::array<uint32_t, 256> slots;  // 0: no stop word
  static constexpr int kShift = 24;
};

constexpr StopTable kStopTable = [] {
  for (uint32_t multiplier = 0x9E3779B1u;; multiplier += 2) {
    StopTable table{multiplier, {}};
    bool distinct = true;
    for (std::string_view stop : kStopWords) {
      uint32_t packed = 0;
      for (char c : stop) packed = packed << 8 | static_cast<unsigned char>(c);
      uint32_t& slot = table.slots[(packed * multiplier) >> StopTable::kShift];
      if (slot != 0) distinct = false;
      slot = packed;
    }
    if (distinct) return table;
  }
}();

bool MayIndex(std::string_view keyword) {
  if (keyword.size() < 2 || keyword.size() > 4) return true;
  uint32_t word = 0;
  for (char c : keyword) word = word << 8 | static_cast<unsigned char>(c);
  return kStopTable.slots[(word * kStopTable.multiplier) >> StopTable::kShift] != word;
}

#if defined(__SSE2__)
// The sum of a word of at most 16 bytes from '0' to 'z', 16 bytes at a time;
// -1 when some byte lies outside. REQUIRES: 16 readable bytes at `w`.
int32_t Sse2PlainSum(const unsigned char* w, size_t length) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
  const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i in_word = _mm_cmplt_epi8(lanes, _mm_set1_epi8(static_cast<char>(length)));
  // '0' .. 'z' moved to the bottom of the signed range, as in the bitmaps.
  const __m128i plain =
      _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 - '0'))),
                     _mm_set1_epi8(static_cast<char>(-128 + ('z' - '0' + 1))));
  if (_mm_movemask_epi8(_mm_andnot_si128(plain, in_word)) != 0) return -1;
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_and_si128(x, in_word);
  __m128i sum = zero;
  for (int half = 0; half < 2; ++half) {
    const __m128i c = half == 0 ? _mm_unpacklo_epi8(bytes, zero) : _mm_unpackhi_epi8(bytes, zero);
    const __m128i keep =
        half == 0 ? _mm_unpacklo_epi8(in_word, in_word) : _mm_unpackhi_epi8(in_word, in_word);
    const __m128i i = half == 0 ? _mm_setr_epi16(1, 2, 3, 4, 5, 6, 7, 8)
                                : _mm_setr_epi16(9, 10, 11, 12, 13, 14, 15, 16);
    // Outside the word c is 0 and (i XOR c) is cleared, so its product is 0.
    const __m128i x_or = _mm_and_si128(_mm_xor_si128(c, i), keep);
    sum = _mm_add_epi32(sum, _mm_madd_epi16(x_or, _mm_or_si128(c, i)));
  }
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
  return _mm_cvtsi128_si32(sum);
}
#endif

int16_t WordHash(std::string_view word, int modulus, size_t readable) {
  const auto* w = reinterpret_cast<const unsigned char*>(word.data());
  const size_t length = word.size();
#if defined(__SSE2__)
  if (length > 0 && length <= 16 && readable >= 16) {
    const int32_t sum = Sse2PlainSum(w, length);
    if (sum >= 0) return static_cast<int16_t>(sum % modulus);
  }
#else
  (void)readable;
#endif
  // Unsigned arithmetic, read back as signed: the sum of a keyword stays far
  // below 2^31, and anything else wraps instead of overflowing.
  uint32_t sum = 0;
  // A word of bytes from '0' to 'z' alone -- every keyword -- is summed
  // whole, without a test per byte that can stop the sum.
  bool plain = length > 0;
  for (size_t i = 1; i <= length; ++i) {
    const unsigned c = w[i - 1];
    plain &= c - '0' <= unsigned{'z' - '0'};
    sum += static_cast<uint32_t>((i ^ c) * (i | c));
  }
  if (!plain) {
    sum = 0;
    if (length == 0 || w[0] < '0') return 0;
    for (size_t i = 1; i <= length; ++i) {
      const unsigned c = w[i - 1];
      if (c > 'z') break;
      sum += static_cast<uint32_t>((i ^ c) * (i | c));
      if (i == length || w[i] < '0') break;
    }
  }
  return static_cast<int16_t>(static_cast<int32_t>(sum) % modulus);
}

void ExtractKeywords(const char* text, int length, int word_limit,
                     std::vector<std::string_view>& keywords, int readable) {
  ExtractKeywordsWith(BestLanes(), text, length, word_limit, keywords, readable);
}

void ExtractKeywordsWith(MaskLanes lanes, const char* text, int length, int word_limit,
                         std::vector<std::string_view>& keywords, int readable) {
  keywords.clear();
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const int L = length;

  // The senses start after the first "]" (not counting the first byte).
  const void* bracket = L > 1 ? std::memchr(t + 1, ']', static_cast<size_t>(L - 1)) : nullptr;
  if (bracket == nullptr) return;
  const int c = static_cast<int>(static_cast<const unsigned char*>(bracket) - t) + 1;
  if (c >= L) return;

  // Sense by sense, from one end to the next: its words are counted on the
  // bitmaps, and only a sense within the limit is looked at word by word.
  SenseMasks masks;
  MakeSenseMasks(t, c, L, readable > L ? readable : L + 1, lanes, masks);
  if (masks.words == 1) return SensesInOneWord(text, c, L, masks, word_limit, keywords);
  const int base = masks.base;
  for (int s = c;;) {
    const int e = NextSet(masks.ends, base, s);
    // A sense must be closed by "/" or a line feed to count.
    if (e >= L || t[e] == 0) return;
    const int n = CountUpTo(masks.starts, base, s, e, word_limit);
    if (n <= word_limit) {
      for (int k = 0, h = s; k < n; ++k) {
        h = NextSet(masks.starts, base, h);
        const int m = NextClear(masks.letters, base, h);
        Keep(std::string_view(text + h, static_cast<size_t>(m - h)), n, keywords);
        h = m;
      }
    }
    if (t[e] == '\n') return;
    s = e + 1;
  }
}

}  // namespace dix
