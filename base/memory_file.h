// A file whose bytes are in memory: read as a file is, never changed by
// anyone, shared with every other holder of them.
#pragma once

#include <memory>
#include <string>

#include "base/file_system.h"

namespace dix {

/// A regular file of `bytes`, with a position of its own. Its identity is
/// where the bytes live: two files over the same bytes are one file.
std::unique_ptr<ReadableFile> ReadableBytes(std::shared_ptr<const std::string> bytes);

/// What ReadableBytes(bytes)->Info() says.
FileInfo BytesInfo(const std::shared_ptr<const std::string>& bytes);

}  // namespace dix
