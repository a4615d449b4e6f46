/*
 * Walks UTF-8 text with utf8proc and records each character with its byte position and length, so
 * callers can cut the original bytes by character; the reverse step appends one character's bytes
 * to a string.
 */
#include "dicconv/code_points.h"

#include <utf8proc.h>

namespace dix::dicconv {

std::vector<CodePoint> CodePoints(std::string_view utf8) {
  std::vector<CodePoint> points;
  // A character takes at least one byte, so the list never grows past this.
  points.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  size_t at = 0;
  while (at < utf8.size()) {
    utf8proc_int32_t c;
    utf8proc_ssize_t n =
        utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(utf8.size() - at), &c);
    // Not reached for valid input; a byte taken alone keeps the walk going.
    if (n <= 0) c = 0xFFFD, n = 1;
    points.push_back({static_cast<char32_t>(c), at, static_cast<size_t>(n)});
    at += static_cast<size_t>(n);
  }
  return points;
}

void AppendUtf8(char32_t c, std::string& out) {
  utf8proc_uint8_t bytes[4];
  utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
}

}  // namespace dix::dicconv
