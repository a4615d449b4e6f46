// Splits a DICT command line into its words. Words are separated by spaces
// and tabs; a part of a word may stand in double or single quotes, inside
// which a backslash takes the next character as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dix::lookixd {

enum class LineFault {
  kNone,
  kNotUtf8,    ///< bytes that are not well-formed UTF-8
  kControl,    ///< a control character other than tab
  kOpenQuote,  ///< a quote without its closing quote
};

struct ParsedLine {
  LineFault fault = LineFault::kNone;
  std::vector<std::string> words;  ///< the command word first, as sent
};

/// Splits `line` (without its line end).
ParsedLine ParseCommandLine(std::string_view line);

/// Whether `word` equals `keyword`, ASCII letters compared without case.
bool IsKeyword(std::string_view word, std::string_view keyword);

}  // namespace dix::lookixd
