// Whole files into memory, through the file-system seam.
#pragma once

#include <cstdint>
#include <string>

#include "base/file_system.h"

namespace dix::lookix {

/// The bytes of the regular file `path`, but no more than `limit` + 1 of
/// them, so that the caller can tell a file above the limit. Ends the
/// command with status 2 when the file cannot be opened or read.
std::string ReadFileBytes(FileSystem& fs, const std::string& path, uint64_t limit);

}  // namespace dix::lookix
