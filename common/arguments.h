// Command-line numbers.
#pragma once

#include <cstdint>

namespace dix {

/// Reads a decimal number as the C library's atoi does on this system's
/// builders: leading spaces and tabs skipped, an optional sign, digits up to
/// the first non-digit (none give 0), then cut to its low 16 bits, read as
/// signed ("65538" gives 2).
int16_t ParseShort(const char* text);

}  // namespace dix
