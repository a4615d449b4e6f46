// The dictionary is never overwritten: a run whose index or temporary files
// would be the dictionary under some name (itself, another path to it, a
// hard or symbolic link) ends before it writes anything.
#pragma once

#include <string>

#include "common/builder_values.h"
#include "common/dictionary.h"
#include "common/file_system.h"

namespace dix {

/// Ends the run when `index_path`, or one of the temporary file names of
/// `values` in the working directory, names the open `dictionary`.
void RefuseToOverwrite(FileSystem& fs, const Dictionary& dictionary, const std::string& index_path,
                       const BuilderValues& values);

}  // namespace dix
