// The builders' options: `-h`, `--help` and `--version`, and nothing else.
// Every other word of their command line is a file name or a number, so a
// word that looks like an option is a mistake (`WORDIX dict -o index`),
// refused before anything is written; a file whose name begins with "-" is
// given as ./NAME.
#pragma once

#include "base/console.h"
#include "base/output_loss.h"
#include "base/program.h"

namespace dix {

/// When an argument asks for help or the version (help first), prints
/// `usage` (or "`program` VERSION") and returns true. Ends the run with
/// "Unknown option" and `usage` when another argument looks like an option
/// (LooksLikeOption). Returns false otherwise.
bool AnswerHelpRequest(int argc, const char* const* argv, const char* program, const char* usage,
                       Console& console);

/// A builder's whole run: the help asked for, or `build()`; then its
/// output closed. Returns the exit status.
template <class Build>
int RunBuilderCommand(int argc, const char* const* argv, const char* program, const char* usage,
                      Console& console, Console& errors, Build build) {
  const int status = RunProgram(console, [&] {
    if (!AnswerHelpRequest(argc, argv, program, usage, console)) build();
  });
  return CloseOutput(program, console, errors, status, 1);
}

}  // namespace dix
