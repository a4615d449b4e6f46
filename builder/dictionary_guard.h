// What a run must not write over, checked before it writes anything: the
// dictionary, under any name (itself, another path to it, a hard or
// symbolic link), as the index or as a temporary file; and a temporary file
// as the index, which the join would delete once it is in place.
#pragma once

#include <string>

#include "base/console.h"
#include "base/file_system.h"
#include "builder/builder_values.h"
#include "builder/dictionary.h"

namespace dix {

/// Ends the run when `index_path`, or one of the temporary file names of
/// `values` in the working directory, names the open `dictionary`, or when
/// `index_path` names one of those temporary files.
void RefuseToOverwrite(FileSystem& fs, const Dictionary& dictionary, const std::string& index_path,
                       const BuilderValues& values);

/// How both builders begin: the console moved off the index when the index
/// goes where the console writes, the dictionary opened, and the run ended
/// when the index or a temporary file would write over it.
Dictionary OpenGuardedDictionary(FileSystem& fs, const std::string& dictionary_path,
                                 const std::string& index_path, const BuilderValues& values,
                                 Console& console);

}  // namespace dix
