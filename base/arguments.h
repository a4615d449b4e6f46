// Command-line words: options and numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace dix {

/// Whether `argument` is written as an option: a "-" and more, other than a
/// negative number ("-3"). A file whose name looks so is given as ./NAME;
/// a lone "-" is a name.
bool LooksLikeOption(std::string_view argument);

/// Goes through the words after the program's name: `file(word)` for each
/// that is not written as an option and for every one after "--";
/// `option(word, i)` for the others (word `i`), which takes the words of
/// its value by moving `i` on.
template <class File, class Option>
void ForEachArgument(int argc, const char* const* argv, File file, Option option) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (!options || !LooksLikeOption(word)) {
      file(word);
    } else if (word == "--") {
      options = false;
    } else {
      option(word, i);
    }
  }
}

/// Reads a decimal number as the C library's atoi does on this system's
/// builders: leading spaces and tabs skipped, an optional sign, digits up to
/// the first non-digit (none give 0), then cut to its low 16 bits, read as
/// signed ("65538" gives 2).
int16_t ParseShort(const char* text);

}  // namespace dix
