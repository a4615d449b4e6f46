// The headword of a dictionary line, as a Chinese lookup compares it.
#pragma once

#include <cstdint>
#include <string_view>

namespace dix::reader {

/// Whether `c` ends a headword.
inline bool EndsHeadword(char c) {
  return c == ' ' || c == '\t' || c == '[' || c == '/' || c == '\r' || c == '\n';
}

/// The length of the headword at the start of `line`: the bytes before its
/// first space, tab, "[", "/", carriage return or line feed, taking a byte
/// from 0xA1 on with the byte after it, as GB2312 pairs them.
inline uint32_t HeadwordLength(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && !EndsHeadword(line[i])) {
    i += static_cast<uint8_t>(line[i]) >= 0xA1 ? 2 : 1;
  }
  return static_cast<uint32_t>(i < line.size() ? i : line.size());
}

}  // namespace dix::reader
