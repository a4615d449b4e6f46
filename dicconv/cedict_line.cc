/*
 * Takes a dictionary line apart from left to right, with `at` as the cursor that TakeWord and the
 * later steps move on. The result starts out as malformed, so a bare return at any step reports
 * that; parts found before it may already be set, and only kEntry vouches for all of them.
 */
#include "dicconv/cedict_line.h"

#include <cstddef>

#include "base/utf8.h"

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
  // Only a space ends a word. A tab stays inside it, and the caller refuses such a headword; a
  // line that starts with a space yields an empty word.
  size_t end = line.find(' ', at);
  if (end == std::string_view::npos) end = line.size();
  std::string_view word = line.substr(at, end - at);
  at = end;
  while (at < line.size() && IsBlank(line[at])) ++at;
  return word;
}

}  // namespace

CedictLine ParseCedictLine(std::string_view line) {
  CedictLine result;
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  if (!IsUtf8(line)) {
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
  // Comes after the comment test, so control bytes in a comment do no harm.
  if (HasControlBytes(line)) return result;

  size_t at = 0;
  result.traditional = TakeWord(line, at);
  result.simplified = TakeWord(line, at);
  if (result.traditional.empty() || result.simplified.empty()) return result;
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
  // Drops the outer slashes: "/a/b/" has 5 bytes left, so 3 are taken, "a/b".
  result.senses = line.substr(at + 1, line.size() - at - 2);
  result.kind = LineKind::kEntry;
  return result;
}

}  // namespace dix::dicconv
