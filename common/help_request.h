// `-h`, `--help` and `--version`, taken as such only when they are the whole
// command line: any other line keeps its meaning (a file named "--help" is
// still given as "./--help", and "WORDIX dict --help" writes an index of
// that name).
#pragma once

#include "common/console.h"

namespace dix {

/// When `argv[1]` is the only argument and asks for help or the version,
/// prints `usage` (or "`program` VERSION") and returns true.
bool AnswerHelpRequest(int argc, const char* const* argv, const char* program, const char* usage,
                       Console& console);

}  // namespace dix
