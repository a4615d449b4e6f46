// One line of a CC-CEDICT-style UTF-8 dictionary:
//   TRADITIONAL SIMPLIFIED [pin1 yin1] /sense/sense/
// Lines starting with "#" are comments.
#pragma once

#include <string_view>

namespace dix::dicconv {

enum class LineKind { kComment, kBlank, kEntry, kMalformed, kNotUtf8 };

struct CedictLine {
  LineKind kind = LineKind::kMalformed;
  // Parts of an entry, views into the parsed line.
  std::string_view traditional;
  std::string_view simplified;
  std::string_view reading;  ///< between "[" and "]"
  std::string_view senses;   ///< between the first "/" and the last, "sense/sense"
};

/// Takes `line` apart; it holds no line feed (a carriage return and blanks at
/// its end are dropped). A line that is not valid UTF-8 is of no other kind.
/// An entry needs both headwords, the bracketed reading and at least one
/// byte of senses between slashes, without control characters other than
/// tabs; anything else that is no comment or blank line is malformed.
CedictLine ParseCedictLine(std::string_view line);

}  // namespace dix::dicconv
