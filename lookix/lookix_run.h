// The LOOKIX command line:
//   LOOKIX word WORD [dictionary [index]]
//   LOOKIX hanzi CHAR [dictionary [index]]
//   LOOKIX check [dictionary [forward-index [reverse-index]]]
//   LOOKIX dump INDEX
// with the options anywhere on the line.
#pragma once

#include "base/console.h"
#include "base/file_system.h"

namespace dix::lookix {

/// What LOOKIX knows of where its results are read.
struct Terminal {
  /// Queries are read as UTF-8 and lines printed in it (unless --raw): the
  /// locale's character set is UTF-8, or it is the C locale's ASCII, which
  /// cannot show the dictionary's GB2312 either.
  bool utf8 = false;
  /// Standard output is a terminal, where a person reads the lines:
  /// readings come in tone marks unless --tones numbers.
  bool tty = false;
};

/// Runs LOOKIX with `argv[0..argc)` for `terminal`. Results go to `out`,
/// messages to `err`. Returns the exit status: 0 found / index OK, 1 not
/// found / fault found, 2 usage or I/O error, as when some of the output
/// could not be written.
int RunLookix(int argc, const char* const* argv, FileSystem& fs, const Terminal& terminal,
              Console& out, Console& err);

}  // namespace dix::lookix
