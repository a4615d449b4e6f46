/*
 * Sorts one dictionary line into a kind and cuts an entry into views of the caller's text, so the
 * parts are usable while that text lives. The checks narrow down in order: encoding, blank,
 * comment, control bytes, headwords, reading, senses. The result starts out malformed, so a plain
 * early return reports that kind, perhaps with some parts already set.
 */
#include "dicconv/cedict_line.h"

#include <cstddef>

namespace dix::dicconv {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool HasControlBytes(std::string_view text) {
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\t') || b == 0x7F) return true;
  }
  return false;
}

/// The text up to the next space from `at` on; moves `at` past it and the
/// blanks after it.
std::string_view TakeWord(std::string_view line, size_t& at) {
  size_t end = line.find(' ', at);
  if (end == std::string_view::npos) end = line.size();
  std::string_view word = line.substr(at, end - at);
  at = end;
  while (at < line.size() && IsBlank(line[at])) ++at;
  return word;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t extra;
    unsigned long code;
    unsigned long least;
    // The lead byte sets the length and the smallest code that needs it; 0x80 to 0xC1 and bytes
    // above 0xF4 cannot start a character. E4 B8 AD runs 0x4, 0x138, 0x4E2D, which is at least
    // 0x800.
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, code = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, code = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, code = b & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // The rest counts the lead byte too, so a character cut off by the end of the text is refused
    // before its missing bytes are read.
    if (text.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

CedictLine ParseCedictLine(std::string_view line) {
  CedictLine result;
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  if (!IsValidUtf8(line)) {
    result.kind = LineKind::kNotUtf8;
    return result;
  }
  if (line.empty()) {
    result.kind = LineKind::kBlank;
    return result;
  }
  if (line.front() == '#') {
    result.kind = LineKind::kComment;
    return result;
  }
  if (HasControlBytes(line)) return result;

  size_t at = 0;
  result.traditional = TakeWord(line, at);
  result.simplified = TakeWord(line, at);
  if (result.traditional.empty() || result.simplified.empty()) return result;
  // TakeWord stops at a space alone, so a tab between the headwords ends up inside one and is
  // refused here.
  if (result.traditional.find('\t') != std::string_view::npos ||
      result.simplified.find('\t') != std::string_view::npos) {
    return result;
  }
  if (at >= line.size() || line[at] != '[') return result;
  size_t close = line.find(']', at + 1);
  if (close == std::string_view::npos) return result;
  result.reading = line.substr(at + 1, close - at - 1);
  at = close + 1;
  while (at < line.size() && IsBlank(line[at])) ++at;
  // The senses run from this slash to the last one, which ends the line.
  if (at >= line.size() || line[at] != '/' || line.back() != '/' || line.size() - at < 3) {
    return result;
  }
  // From "/a/" this takes one byte, "a"; the size check above has refused "//".
  result.senses = line.substr(at + 1, line.size() - at - 2);
  result.kind = LineKind::kEntry;
  return result;
}

}  // namespace dix::dicconv
