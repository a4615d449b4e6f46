// Where a run's messages go when its output goes to standard output.
#pragma once

#include <string>

#include "base/console.h"
#include "base/file_system.h"

namespace dix {

/// When `output_path` names the very pipe, terminal or device the console
/// writes to (WORDIX d.dic /dev/stdout | reader), moves the console to
/// standard error, so that the output reaches its reader unmixed. Call it
/// before anything is printed.
void KeepConsoleOffOutput(FileSystem& fs, const std::string& output_path, Console& console);

}  // namespace dix
