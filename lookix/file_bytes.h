// Whole files into memory, through the file-system seam: LOOKIX's reading
// of the files it checks, dumps and looks up.
#pragma once

#include <cstdint>
#include <string>

#include "base/file_system.h"
#include "check/dictionary_text.h"
#include "check/index_image.h"

namespace dix::lookix {

/// The bytes of the regular file `path`, but no more than `limit` + 1 of
/// them, so that the caller can tell a file above the limit. Ends the
/// command with status 2 when the file cannot be opened or read.
std::string ReadFileBytes(FileSystem& fs, const std::string& path, uint64_t limit);

/// The dictionary at `path`. Ends the command with status 2 when it cannot
/// be read or is larger than an index can address.
check::DictionaryText LoadDictionary(FileSystem& fs, const std::string& path);

/// The index at `path`, to have the layout of `values`. Ends the command
/// with status 2 when it cannot be read; a file too large to be an index
/// gives a structure fault.
check::IndexImage LoadIndex(FileSystem& fs, const std::string& path, const IndexLayout& values);

}  // namespace dix::lookix
