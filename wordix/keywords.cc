#include "wordix/keywords.h"

namespace dix {
namespace {

constexpr std::string_view kStopWords[] = {
    "in",  "on",  "of",  "at",  "by",  "it",   "be",   "is",   "am",   "up",  "go",  "off",
    "not", "out", "all", "old", "to",  "make", "down", "take", "abbr", "adv", "and", "col",
    "etc", "for", "giv", "hon", "one", "pol",  "qqq",  "sur",  "the",  "with"};

bool IsLetter(unsigned char c) {
  return c >= 'a' && c <= 'z';
}

}  // namespace

bool MayIndex(std::string_view keyword) {
  if (keyword.size() > 4) return true;
  for (std::string_view stop : kStopWords) {
    if (keyword == stop) return false;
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
  int c = -1;
  for (int i = 1; i < L; ++i) {
    if (t[i] == ']') {
      c = i + 1;
      break;
    }
  }
  if (c < 0 || c >= L) return;

  for (;;) {
    const int s = c;
    int p = c;
    if (t[p] == '/') ++p;
    if (t[p] == '\n') return;

    // Count the words of the sense; a sense that runs into the end of the
    // text without "/" or line feed is not closed, and ends the line.
    int n = 0;
    for (;;) {
      if (t[p] == '/' || t[p] == '\n') break;
      while (t[p] != '\0' && !IsLetter(t[p]) && t[p] != '/' && t[p] != '\n') ++p;
      if (t[p] == '\0') return;
      if (t[p] == '/' || t[p] == '\n') break;
      while (IsLetter(t[p])) ++p;
      ++n;
      if (t[p] == '/') break;
    }
    const int e = p;

    if (n <= word_limit) {
      int h = s;
      for (;;) {
        while (h < L && !IsLetter(t[h])) ++h;
        if (h > e) break;
        int m = h;
        while (IsLetter(t[m])) ++m;
        std::string_view word(text + h, static_cast<size_t>(m - h));
        if (word.size() >= 2 && (n == 1 || MayIndex(word))) keywords.push_back(word);
        h = m + 1;
        if (h >= e) break;
      }
    }

    c = e;
    if (c >= L) return;
  }
}

}  // namespace dix
