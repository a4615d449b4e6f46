// The characters of a UTF-8 text, with where each stands in it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dix::dicconv {

struct CodePoint {
  char32_t value;
  size_t at;    ///< first byte in the text
  size_t size;  ///< bytes it takes there
};

/// The characters of `utf8`. REQUIRES: `utf8` is valid UTF-8.
std::vector<CodePoint> CodePoints(std::string_view utf8);

/// Appends `c` to `out` in UTF-8.
void AppendUtf8(char32_t c, std::string& out);

}  // namespace dix::dicconv
