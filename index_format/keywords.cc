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

namespace {

// Whether `packed` is a stop word packed as in the table.
bool IsPackedStopWord(uint32_t packed) {
  return kStopTable.slots[(packed * kStopTable.multiplier) >> StopTable::kShift] == packed;
}

// Whether the word of `size` bytes at `w` is a stop word.
bool IsStopWord(const unsigned char* w, size_t size) {
  if (size < 2 || size > 4) return false;
  uint32_t packed = 0;
  for (size_t i = 0; i < size; ++i) packed = packed << 8 | w[i];
  return IsPackedStopWord(packed);
}

// IsStopWord of a word with 4 bytes readable, packed from one load.
bool IsStopWordIn4(const unsigned char* w, size_t size) {
  if (size < 2 || size > 4) return false;
  uint32_t four;
  std::memcpy(&four, w, 4);
  if constexpr (std::endian::native == std::endian::little) four = __builtin_bswap32(four);
  return IsPackedStopWord(four >> (32 - 8 * size));
}

}  // namespace

bool MayIndex(std::string_view keyword) {
  return !IsStopWord(reinterpret_cast<const unsigned char*>(keyword.data()), keyword.size());
}

namespace {

#if defined(__SSE2__)
// A 16-byte mask: kFirstLanes + 16 - n holds n bytes 0xFF, then zeros.
constexpr unsigned char kFirstLanes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

__m128i FirstLanes(size_t n) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstLanes + 16 - n));
}

// What the lanes after a word of n bytes add to the sum below: a lane
// holding 0 at position i adds (i XOR 0) * (i OR 0) = i * i. The sum runs to
// position 8 for a word of up to 8 bytes, to 16 for a longer one.
constexpr std::array<int32_t, 17> kEmptyLanes = [] {
  std::array<int32_t, 17> squares{};
  for (int n = 0; n <= 16; ++n) {
    for (int i = n + 1; i <= (n <= 8 ? 8 : 16); ++i) squares[static_cast<size_t>(n)] += i * i;
  }
  return squares;
}();

// The hash's sum over the first `length` (1 to 16) bytes of `x`.
int32_t Sse2Sum(__m128i x, size_t length) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_and_si128(x, FirstLanes(length));
  const __m128i low = _mm_unpacklo_epi8(bytes, zero);
  const __m128i i_low = _mm_setr_epi16(1, 2, 3, 4, 5, 6, 7, 8);
  __m128i sum = _mm_madd_epi16(_mm_xor_si128(low, i_low), _mm_or_si128(low, i_low));
  if (length > 8) {
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    const __m128i i_high = _mm_setr_epi16(9, 10, 11, 12, 13, 14, 15, 16);
    sum =
        _mm_add_epi32(sum, _mm_madd_epi16(_mm_xor_si128(high, i_high), _mm_or_si128(high, i_high)));
  }
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
  return _mm_cvtsi128_si32(sum) - kEmptyLanes[length];
}

// Sse2Sum of a word whose bytes all lie from '0' to 'z'; -1 otherwise.
int32_t Sse2PlainSum(__m128i x, size_t length) {
  // '0' .. 'z' moved to the bottom of the signed range, as in the bitmaps.
  const __m128i plain =
      _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 - '0'))),
                     _mm_set1_epi8(static_cast<char>(-128 + ('z' - '0' + 1))));
  if (_mm_movemask_epi8(_mm_andnot_si128(plain, FirstLanes(length))) != 0) return -1;
  return Sse2Sum(x, length);
}
#endif

// The word hash before its modulus; `readable` as for WordHash.
uint32_t HashSum(const unsigned char* w, size_t length, size_t readable) {
#if defined(__SSE2__)
  if (length > 0 && length <= 16 && readable >= 16) {
    const int32_t sum = Sse2PlainSum(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)), length);
    if (sum >= 0) return static_cast<uint32_t>(sum);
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
  if (plain) return sum;
  sum = 0;
  if (length == 0 || w[0] < '0') return 0;
  for (size_t i = 1; i <= length; ++i) {
    const unsigned c = w[i - 1];
    if (c > 'z') break;
    sum += static_cast<uint32_t>((i ^ c) * (i | c));
    if (i == length || w[i] < '0') break;
  }
  return sum;
}

int16_t KeyOf(uint32_t sum, int modulus) {
  return static_cast<int16_t>(static_cast<int32_t>(sum) % modulus);
}

// The set bits of `x`, counted no further than most + 1.
int CountUpTo(uint64_t x, int most) {
  int n = 0;
  for (; x != 0 && n <= most; x &= x - 1) ++n;
  return n;
}

// On a letters bitmap whose bit 0 stands for byte `base`: the first letter
// at or after `from` and before `to`, `to` when none.
int NextLetter(const uint64_t* letters, int base, int from, int to) {
  for (int p = from; p < to;) {
    const int bit = p - base;
    const uint64_t x = letters[bit / 64] >> bit % 64;
    if (x != 0) return std::min(to, p + std::countr_zero(x));
    p += 64 - bit % 64;
  }
  return to;
}

// The first byte at or after `from` that is no letter. REQUIRES: there is one.
int NextNonLetter(const uint64_t* letters, int base, int from) {
  for (int p = from;;) {
    const int bit = p - base;
    const uint64_t x = ~letters[bit / 64] >> bit % 64;
    if (x != 0) return p + std::countr_zero(x);
    p += 64 - bit % 64;
  }
}

// The words of the bitmaps a line of `length` bytes can need.
constexpr size_t BitmapWords(int length) {
  return static_cast<size_t>(length / 64 + 1);
}

// Holds in `out` the word of `size` bytes at `at` of a qualifying sense,
// unless it has a single letter.
HeldWord* Hold(HeldWord* out, const char* text, int at, int size, bool alone) {
  if (size >= 2) *out++ = {text + at, static_cast<size_t>(size), alone};
  return out;
}

// Holds the words from `open` to `e` on a letters bitmap whose bit 0 stands
// for byte `base`: a sense that spans bitmap words. Out of line, so that
// the walk keeps its values in registers.
[[gnu::noinline]] HeldWord* HoldSpanning(const uint64_t* letters, int base, int open, int e,
                                         bool alone, const char* text, HeldWord* out) {
  for (int h = NextLetter(letters, base, open, e); h < e; h = NextLetter(letters, base, h, e)) {
    const int m = NextNonLetter(letters, base, h);
    out = Hold(out, text, h, m - h, alone);
    h = m;
  }
  return out;
}

// The most words of a text of `length` bytes that the walk below holds: two
// letters and a byte between words.
constexpr size_t MostWords(int length) {
  return static_cast<size_t>(length / 3 + 1);
}

// The senses of `text`, walked on its bitmaps as they are made, one word
// of 64 bytes after the other: holds in `out` every word of two letters and
// more of each closed sense of at most `word_limit` words, in line order
// (MostWords(length) at most; see Hold), and returns the end of `out`. A
// sense closes at "/" or a line feed; the walk stops after a line feed,
// and at a NUL or at `length`, which leave their sense unclosed.
// `letters_seen` gets the letters bitmap (BitmapWords(length) words), for
// the senses that span bitmap words.
template <MaskLanes kLanes, bool kWide>
HeldWord* WalkSenses(const char* text, int length, int readable, int word_limit,
                     uint64_t* letters_seen, HeldWord* out) {
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const int from = SensesStart<kLanes, kWide>(t, length, readable);
  if (from < 0 || from >= length) return out;
  uint64_t before = 0;  // the letters of the bitmap word before, for bit 63
  int open = from;      // where the sense under way starts
  int open_words = 0;   // its words in the bitmap words before, up to word_limit + 1
  for (int base = from, w = 0;; base += 64, ++w) {
    uint64_t letters;
    uint64_t ends;
    MaskWord<kLanes, kWide>(t, base, length, readable, letters, ends);
    if (length - base < 64) ends |= uint64_t{1} << (length - base);  // the end itself
    letters_seen[w] = letters;
    uint64_t starts = letters & ~(letters << 1 | before >> 63);
    before = letters;
    for (; ends != 0; ends &= ends - 1) {
      const int e = base + std::countr_zero(ends);
      const unsigned char end = t[e];
      if (end != '/') {
        if (e >= length || end == 0) return out;  // not closed
        if (end != '\n') continue;                // a control byte, no end
      }
      const uint64_t words = starts & (ends ^ (ends - 1));  // up to the end
      starts ^= words;
      if (open_words == 0) {
        // The whole sense lies in this bitmap word: each of its words ends
        // at the first clear bit of `letters` after its start.
        if (words != 0) {
          uint64_t more = words & (words - 1);
          const bool alone = more == 0;
          for (int k = word_limit; more != 0 && --k > 0;) more &= more - 1;
          if (more == 0) {
            for (uint64_t x = words; x != 0; x &= x - 1) {
              const int h = std::countr_zero(x);
              out = Hold(out, text, base + h, std::countr_zero(~(letters >> h)), alone);
            }
          }
        }
      } else {
        const int n = open_words + CountUpTo(words, word_limit - open_words);
        if (n <= word_limit) out = HoldSpanning(letters_seen, from, open, e, n == 1, text, out);
        open_words = 0;
      }
      if (end == '\n') return out;
      open = e + 1;
    }
    if (starts != 0) open_words += CountUpTo(starts, word_limit - open_words);
  }
}

// The keywords of `text` into `out`, with lower-cased copies of them in
// `copy`; returns the end of `out`.
template <MaskLanes kLanes, bool kWide>
Keyword* KeywordsOf(const char* text, int length, int word_limit, int readable, uint64_t* bitmap,
                    HeldWord* held, char* copy, Keyword* out) {
  // First the words of the senses that qualify; then, word by word, the
  // stop words dropped and the others copied and hashed -- two short loops,
  // each with few values to hold.
  const HeldWord* end = WalkSenses<kLanes, kWide>(text, length, readable, word_limit, bitmap, held);
  for (const HeldWord* word = held; word != end; ++word) {
    const auto* t = reinterpret_cast<const unsigned char*>(word->at);
    const size_t n = word->size;
    auto* c = reinterpret_cast<unsigned char*>(copy);
    // Letters alone: ORing 0x20 lower-cases them.
    bool summed = false;
    int32_t sum = 0;
#if defined(__SSE2__)
    if constexpr (kLanes == MaskLanes::kSse2) {
      if (n <= 16 && (kWide || readable - (word->at - text) >= 16)) {
        const __m128i x =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)), _mm_set1_epi8(0x20));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(c), x);
        if (!word->alone && IsStopWordIn4(c, n)) continue;
        sum = Sse2Sum(x, n);
        summed = true;
      }
    }
#endif
    if (!summed) {
      for (size_t i = 0; i < n; ++i) c[i] = t[i] | 0x20;
      if (!word->alone && IsStopWord(c, n)) continue;
      sum = static_cast<int32_t>(HashSum(c, n, 0));
    }
    // A keyword's sum stays far below 2^31: the key is the unsigned remainder.
    *out++ = {std::string_view(copy, n), static_cast<int>(static_cast<uint32_t>(sum) % kWordKeys)};
    copy += n;
  }
  return out;
}

}  // namespace

int16_t WordHash(std::string_view word, int modulus, size_t readable) {
  return KeyOf(HashSum(reinterpret_cast<const unsigned char*>(word.data()), word.size(), readable),
               modulus);
}

void KeywordList::ExtractWith(MaskLanes lanes, const char* text, int length, int word_limit,
                              int readable) {
  if (length > room_) MakeRoom(length);
  if (readable <= length) readable = length + 1;
  uint64_t* bitmap = bitmap_.data();
  char* copy = letters_.data();
  HeldWord* held = held_.data();
  Keyword* out = keywords_.data();
  if (lanes == MaskLanes::kScalar) {
    end_ = KeywordsOf<MaskLanes::kScalar, false>(text, length, word_limit, readable, bitmap, held,
                                                 copy, out);
  } else if (IsWide(length, readable)) {
    end_ = KeywordsOf<MaskLanes::kSse2, true>(text, length, word_limit, readable, bitmap, held,
                                              copy, out);
  } else {
    end_ = KeywordsOf<MaskLanes::kSse2, false>(text, length, word_limit, readable, bitmap, held,
                                               copy, out);
  }
}

void KeywordList::MakeRoom(int length) {
  // No line has more letters in its keywords than bytes; the words are
  // copied 16 bytes at a time.
  held_.resize(MostWords(length));
  keywords_.resize(MostWords(length));
  letters_.resize(static_cast<size_t>(length) + 16);
  bitmap_.resize(BitmapWords(length));
  room_ = length;
}

}  // namespace dix
