#include "dicconv/code_points.h"

#include <utf8proc.h>

#include "base/utf8.h"

namespace dix::dicconv {

std::vector<CodePoint> CodePoints(std::string_view utf8) {
  std::vector<CodePoint> points;
  points.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    const size_t from = at;
    char32_t c = NextUtf8(utf8, at);
    // Not reached for valid input; a byte taken alone keeps the walk going.
    if (c == kNotUtf8) c = 0xFFFD, ++at;
    points.push_back({c, from, at - from});
  }
  return points;
}

void AppendUtf8(char32_t c, std::string& out) {
  utf8proc_uint8_t bytes[4];
  utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
}

}  // namespace dix::dicconv
