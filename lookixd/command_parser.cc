/*
 * Turns a raw command line into words in three passes: the UTF-8 check, the control character
 * check, then the split. The first fault ends the work and leaves no words. Splitting byte by byte
 * is sound because every byte of a multi-byte character is 0x80 or above, never a blank, quote or
 * backslash.
 */
#include "lookixd/command_parser.h"

#include <cstdint>

namespace dix::lookixd {

bool IsUtf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    // Bounds for the second byte only, narrowed for some leads: E0 80 80 fails because 0x80 is
    // below 0xA0.
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    // A sequence cut short by the end fails here, before its later bytes are read.
    if (n - i < length) return false;
    const uint8_t second = static_cast<uint8_t>(text[i + 1]);
    if (second < low || second > high) return false;
    for (size_t k = 2; k < length; ++k) {
      const uint8_t next = static_cast<uint8_t>(text[i + k]);
      if (next < 0x80 || next > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

ParsedLine ParseCommandLine(std::string_view line) {
  ParsedLine parsed;
  if (!IsUtf8(line)) {
    parsed.fault = LineFault::kNotUtf8;
    return parsed;
  }
  for (char c : line) {
    // Unsigned, or bytes from 0x80 up could be negative and count as control characters.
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
    // Quotes join what they touch: a"b c"d is the one word ab cd, and "" alone is an empty word.
    std::string word;
    while (i < n && line[i] != ' ' && line[i] != '\t') {
      const char quote = line[i];
      if (quote != '"' && quote != '\'') {
        word += line[i++];
        continue;
      }
      ++i;
      bool closed = false;
      while (i < n) {
        // A backslash that ends the line is kept as text, and the quote then counts as open.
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
