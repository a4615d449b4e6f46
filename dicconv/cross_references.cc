#include "dicconv/cross_references.h"

#include <vector>

#include "dicconv/code_points.h"

namespace dix::dicconv {
namespace {

bool IsAsciiAlnum(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/// Most dots in a row that a headword holds ("以...為例").
constexpr size_t kLongestDots = 3;

/// True when the character at `i` can be part of a headword named in a
/// reference: anything but ASCII, ASCII letters and digits, and up to three
/// dots between other characters.
bool InReference(const std::vector<CodePoint>& text, size_t i) {
  char32_t c = text[i].value;
  if (c >= 0x80 || IsAsciiAlnum(c)) return true;
  if (c != '.') return false;
  size_t before = i;
  while (before > 0 && i - before < kLongestDots && text[before - 1].value == '.') --before;
  size_t after = i + 1;
  while (after < text.size() && after - before < kLongestDots && text[after].value == '.') ++after;
  return before > 0 && after < text.size() && text[before - 1].value >= 0x80 &&
         text[after].value >= 0x80;
}

}  // namespace

std::string SimplifyCrossReferences(std::string_view senses, const SimplifiedPairs& pairs,
                                    Gb2312Encoder& encoder) {
  const std::vector<CodePoint> text = CodePoints(senses);
  std::string out;
  size_t copied = 0;  // bytes of `senses` already in `out` or dropped
  size_t free = 0;    // first character no earlier reference took
  for (size_t bar = 0; bar < text.size(); ++bar) {
    if (text[bar].value != '|') continue;
    size_t first = bar;
    while (first > free && InReference(text, first - 1)) --first;
    size_t end = bar + 1;
    while (end < text.size() && InReference(text, end)) ++end;
    const size_t length = bar - first;
    if (length == 0 || end - (bar + 1) != length) continue;

    bool paired = true;
    for (size_t i = 0; i < length && paired; ++i) {
      char32_t t = text[first + i].value;
      char32_t s = text[bar + 1 + i].value;
      paired = t == s || (t >= 0x80 && s >= 0x80 && pairs.Pairs(t, s));
    }
    const size_t from = text[first].at;
    if (!paired || encoder.Encodes(senses.substr(from, text[bar].at - from))) continue;

    const size_t simplified = text[bar + 1].at;
    const size_t simplified_end = text[end - 1].at + text[end - 1].size;
    out.append(senses, copied, from - copied);
    out.append(senses, simplified, simplified_end - simplified);
    copied = simplified_end;
    free = end;
    bar = end - 1;
  }
  out.append(senses, copied);
  return out;
}

}  // namespace dix::dicconv
