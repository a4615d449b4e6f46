#include "wordix/keywords.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "wordix/sense_masks.h"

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

int16_t WordHash(std::string_view word, int modulus) {
  const auto* w = reinterpret_cast<const unsigned char*>(word.data());
  const size_t length = word.size();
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
