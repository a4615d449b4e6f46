// Two runs of one builder in one directory would write and read the same
// temporary files. A run that spills therefore first takes an exclusive lock
// on its first temporary file and holds it until the join has deleted them
// all; a second run waits for it, saying so once.
#pragma once

#include <memory>

#include "base/console.h"
#include "base/file_system.h"
#include "builder/builder_values.h"

namespace dix {

/// Takes the lock on the first temporary file of `values`, waiting for
/// another run that holds it. The file is made when missing, never truncated.
/// Ends the run with "Can't open file for writing: ..." when it cannot be
/// opened or locked.
std::unique_ptr<FileLock> LockTemporaryFiles(FileSystem& fs, const BuilderValues& values,
                                             Console& console);

}  // namespace dix
