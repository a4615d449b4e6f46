// DICCONV [--strict] [input [output]]: converts a CC-CEDICT-style UTF-8 dictionary into
// the GB2312 dictionary the index builders read.
#pragma once

#include "base/console.h"
#include "base/file_system.h"

namespace dix::dicconv {

/// Runs DICCONV with the command line `argv[0..argc)`, printing to
/// `console`; returns the exit status (0 done, 1 failed, as when some of
/// the console output could not be written: `errors` says so).
int RunDicconv(int argc, const char* const* argv, FileSystem& fs, Console& console,
               Console& errors = StandardError());

}  // namespace dix::dicconv
