#include "wordix/keywords.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "wordix/byte_lanes.h"

namespace dix {
namespace {

constexpr std::string_view kStopWords[] = {
    "in",  "on",  "of",  "at",  "by",  "it",   "be",   "is",   "am",   "up",  "go",  "off",
    "not", "out", "all", "old", "to",  "make", "down", "take", "abbr", "adv", "and", "col",
    "etc", "for", "giv", "hon", "one", "pol",  "qqq",  "sur",  "the",  "with"};

// What each byte is to the sense scan.
enum ByteClass : unsigned char { kSeparator, kLetter, kSenseEnd, kEnd };

constexpr auto kClass = [] {
  std::array<ByteClass, 256> classes{};
  for (int b = 'a'; b <= 'z'; ++b) classes[static_cast<size_t>(b)] = kLetter;
  classes['/'] = kSenseEnd;
  classes['\n'] = kSenseEnd;
  classes[0] = kEnd;
  return classes;
}();

// The first position at or after `p` that holds no letter. Eight bytes at a
// time while they lie within the text, so that a word of up to eight
// letters takes one step and the loop's exit is predictable.
int EndOfWord(const unsigned char* t, int p, int length) {
  while (p + 8 <= length) {
    uint64_t x;
    std::memcpy(&x, t + p, 8);
    uint64_t other = ~LanesInRange(x, 'a', 'z') & kLaneHighBits;
    if (other != 0) {
      // Bytes are in memory order: the lowest set bit marks the first one.
      static_assert(std::endian::native == std::endian::little);
      return p + std::countr_zero(other) / 8;
    }
    p += 8;
  }
  while (kClass[t[p]] == kLetter) ++p;
  return p;
}

}  // namespace

bool MayIndex(std::string_view keyword) {
  // Every stop word has two to four letters: compare them as numbers.
  if (keyword.size() < 2 || keyword.size() > 4) return true;
  static constexpr auto kPacked = [] {
    std::array<uint32_t, std::size(kStopWords)> packed{};
    for (size_t i = 0; i < packed.size(); ++i) {
      for (char c : kStopWords[i]) packed[i] = packed[i] << 8 | static_cast<unsigned char>(c);
    }
    return packed;
  }();
  uint32_t word = 0;
  for (char c : keyword) word = word << 8 | static_cast<unsigned char>(c);
  for (uint32_t stop : kPacked) {
    if (word == stop) return false;
  }
  return true;
}

int16_t WordHash(std::string_view word, int modulus) {
  const auto* w = reinterpret_cast<const unsigned char*>(word.data());
  const size_t length = word.size();
  if (length == 0 || w[0] < '0') return 0;
  // Unsigned arithmetic, read back as signed: the sum of a keyword stays far
  // below 2^31, and anything else wraps instead of overflowing.
  uint32_t sum = 0;
  for (size_t i = 1; i <= length; ++i) {
    unsigned c = w[i - 1];
    if (c > 'z') break;
    sum += static_cast<uint32_t>((i ^ c) * (i | c));
    if (i == length || w[i] < '0') break;
  }
  return static_cast<int16_t>(static_cast<int32_t>(sum) % modulus);
}

void ExtractKeywords(const char* text, int length, int word_limit,
                     std::vector<std::string_view>& keywords) {
  keywords.clear();
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const int L = length;

  // The senses start after the first "]" (not counting the first byte).
  const void* bracket = L > 1 ? std::memchr(t + 1, ']', static_cast<size_t>(L - 1)) : nullptr;
  if (bracket == nullptr) return;
  int c = static_cast<int>(static_cast<const unsigned char*>(bracket) - t) + 1;
  if (c >= L) return;

  // One pass per sense: its words are counted and, while the count stays
  // within the limit, kept; a sense over the limit gives its words back.
  for (;;) {
    int p = c;
    if (t[p] == '/') ++p;
    if (t[p] == '\n') return;
    const size_t first = keywords.size();
    int n = 0;
    for (;;) {
      while (kClass[t[p]] == kSeparator) ++p;
      if (kClass[t[p]] == kEnd) {
        // A sense must be closed by "/" or a line feed to count.
        keywords.resize(first);
        return;
      }
      if (kClass[t[p]] != kLetter) break;
      const int h = p;
      p = EndOfWord(t, p, L);
      if (++n <= word_limit && p - h >= 2) {
        keywords.emplace_back(text + h, static_cast<size_t>(p - h));
      }
      if (t[p] == '/') break;
      if (n > word_limit) {
        // Over the limit: only the end of the sense matters now.
        p += static_cast<int>(std::strcspn(text + p, "/\n"));
        if (kClass[t[p]] == kEnd) {
          keywords.resize(first);
          return;
        }
        break;
      }
    }
    if (n > word_limit) {
      keywords.resize(first);
    } else if (n > 1) {
      // Stop words count as words but are kept only when alone in a sense.
      size_t kept = first;
      for (size_t i = first; i < keywords.size(); ++i) {
        if (MayIndex(keywords[i])) keywords[kept++] = keywords[i];
      }
      keywords.resize(kept);
    }
    c = p;  // the "/" or line feed that closes the sense
    if (c >= L) return;
  }
}

}  // namespace dix
