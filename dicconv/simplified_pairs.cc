#include "dicconv/simplified_pairs.h"

#include "base/utf8.h"

namespace dix::dicconv {
namespace {

uint64_t PairKey(char32_t traditional, char32_t simplified) {
  return uint64_t{traditional} << 32 | simplified;
}

/// Characters of valid UTF-8: the bytes that are no continuation byte.
size_t Length(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) n += !IsUtf8Continuation(c);
  return n;
}

/// The character at `at`, moving `at` past it.
char32_t Next(std::string_view utf8, size_t& at) {
  const char32_t c = NextUtf8(utf8, at);
  if (c != kNotUtf8) return c;
  ++at;  // not reached for valid UTF-8
  return 0xFFFD;
}

}  // namespace

void SimplifiedPairs::Add(std::string_view traditional, std::string_view simplified) {
  if (Length(traditional) != Length(simplified)) return;
  size_t t_at = 0;
  size_t s_at = 0;
  while (t_at < traditional.size()) {
    char32_t t = Next(traditional, t_at);
    char32_t s = Next(simplified, s_at);
    // ASCII is never rewritten, nor part of a pair that differs.
    if (t < 0x80) continue;
    // Headwords alike in both columns pair each character with itself: that
    // still counts, so that a character written both ways stays ambiguous.
    auto [at, added] = partner_.try_emplace(t, s);
    if (added || at->second == s) continue;
    if (at->second != kSeveral) {
      others_.insert(PairKey(t, at->second));
      at->second = kSeveral;
    }
    others_.insert(PairKey(t, s));
  }
}

bool SimplifiedPairs::Pairs(char32_t traditional, char32_t simplified) const {
  auto at = partner_.find(traditional);
  if (at == partner_.end()) return false;
  return at->second == simplified ||
         (at->second == kSeveral && others_.count(PairKey(traditional, simplified)) != 0);
}

char32_t SimplifiedPairs::OnlyPartner(char32_t traditional) const {
  auto at = partner_.find(traditional);
  return at == partner_.end() || at->second == kSeveral ? 0 : at->second;
}

}  // namespace dix::dicconv
