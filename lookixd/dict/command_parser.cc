/*
 * Turns one command line into words, or into a fault with no words, after two checks of the whole
 * line. IsKeyword then compares such words with command names, ignoring ASCII case.
 */
#include "lookixd/dict/command_parser.h"

#include <cstdint>

#include "base/utf8.h"

namespace dix::lookixd {

ParsedLine ParseCommandLine(std::string_view line) {
  ParsedLine parsed;
  if (!IsUtf8(line)) {
    parsed.fault = LineFault::kNotUtf8;
    return parsed;
  }
  for (char c : line) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
      parsed.fault = LineFault::kControl;
      return parsed;
    }
  }
  size_t i = 0;
  const size_t n = line.size();
  while (true) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == n) break;
    std::string word;
    // Quotes open and close inside a word without ending it: ab"c d"e gives the one word abc de,
    // and "" gives an empty word.
    while (i < n && line[i] != ' ' && line[i] != '\t') {
      const char quote = line[i];
      if (quote != '"' && quote != '\'') {
        word += line[i++];
        continue;
      }
      ++i;
      bool closed = false;
      while (i < n) {
        // A backslash that is the line's last byte has nothing to take, so it is added as itself
        // and the quote stays open.
        if (line[i] == '\\' && i + 1 < n) {
          word += line[i + 1];
          i += 2;
        } else if (line[i] == quote) {
          ++i;
          closed = true;
          break;
        } else {
          word += line[i++];
        }
      }
      if (!closed) {
        parsed.fault = LineFault::kOpenQuote;
        parsed.words.clear();
        return parsed;
      }
    }
    parsed.words.push_back(std::move(word));
  }
  return parsed;
}

bool IsKeyword(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char a = word[i];
    char b = keyword[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

}  // namespace dix::lookixd
