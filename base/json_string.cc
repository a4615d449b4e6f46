/*
 * Escapes a text byte by byte; the bytes of multi-byte UTF-8 characters are all 0x80 or above, so
 * they pass through unchanged.
 */
#include "base/json_string.h"

namespace dix {

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('"');
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20 || u == 0x7F) {
      out += "\\u00";
      // A line feed, 0x0A, gives the digits 0 and A.
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    } else if (c == '/' && i > 0 && text[i - 1] == '<') {
      out += "\\/";
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

}  // namespace dix
