// The LOOKIX command line:
//   LOOKIX word WORD [dictionary [index]]
//   LOOKIX hanzi CHAR [dictionary [index]]
//   LOOKIX check [dictionary [forward-index [reverse-index]]]
//   LOOKIX dump INDEX
// with the options --raw and --words N anywhere on the line.
#pragma once

#include "common/console.h"
#include "common/file_system.h"

namespace dix::lookix {

/// Runs LOOKIX with `argv[0..argc)`. `utf8_terminal` says the locale's
/// character set is UTF-8: queries are then read as UTF-8 and lines printed
/// in it (unless --raw). Results go to `out`, messages to `err`. Returns
/// the exit status: 0 found / index OK, 1 not found / fault found, 2 usage
/// or I/O error.
int RunLookix(int argc, const char* const* argv, FileSystem& fs, bool utf8_terminal, Console& out,
              Console& err);

}  // namespace dix::lookix
