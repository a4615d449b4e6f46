// Whether a program's output ends with one of its own messages.
#pragma once

#include <initializer_list>
#include <string_view>

namespace dix::fuzz {

/// Whether `text` ends with `format` as printed with some arguments: every
/// conversion in it (%s, %d, %5ld, %02d, %X, ...) stands for any bytes.
bool EndsWithFormat(std::string_view text, std::string_view format);

/// Whether `text` ends with one of `formats`.
bool EndsWithAnyFormat(std::string_view text, std::initializer_list<const char*> formats);

}  // namespace dix::fuzz
