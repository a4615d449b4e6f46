// The headword of a dictionary line as lookups see it: what a Chinese
// lookup compares with the word, what the dictionary's order is checked on,
// and what the server answers a match with. (Where the reverse builder stops
// indexing a line's hanzi is another rule: headword_scan.h.)
#pragma once

#include <cstdint>
#include <string_view>

namespace dix {

/// Whether `c`, standing where a character may begin, ends the headword a
/// lookup sees: a space, tab, "[", "/", carriage return or line feed.
inline bool EndsLookupHeadword(char c) {
  return c == ' ' || c == '\t' || c == '[' || c == '/' || c == '\r' || c == '\n';
}

/// The length of the headword at the start of `line`: the bytes before its
/// first space, tab, "[", "/", carriage return or line feed, taking a byte
/// from 0xA1 on with the byte after it, as GB2312 pairs them.
inline uint32_t LookupHeadwordLength(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && !EndsLookupHeadword(line[i])) {
    i += static_cast<uint8_t>(line[i]) >= 0xA1 ? 2 : 1;
  }
  return static_cast<uint32_t>(i < line.size() ? i : line.size());
}

/// The headword at the start of `line`.
inline std::string_view LookupHeadword(std::string_view line) {
  return line.substr(0, LookupHeadwordLength(line));
}

/// Whether `line` (its start, as a read gives it) is an entry that no hanzi
/// slot of the reverse index lists, found by its headword all the same:
/// it begins with an ASCII character or a GB2312 symbol ("3Q [san1 Q]
/// /thank you/", "々 [xx5] /iteration mark/"), and after its headword and
/// any blanks come a reading ("[") or senses ("/"), so that a comment
/// ("# ...") or a blank line is none.
inline bool IsUnslottedEntry(std::string_view line) {
  if (line.empty()) return false;
  const auto first = static_cast<uint8_t>(line[0]);
  if (!(first > 0x20 && first < 0x7F) && !(first >= 0xA1 && first < 0xB0)) return false;
  size_t at = LookupHeadwordLength(line);
  if (at == 0) return false;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return at < line.size() && (line[at] == '[' || line[at] == '/');
}

}  // namespace dix
