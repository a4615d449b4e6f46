// A file a program takes as its input, checked the one way every program
// checks it: it opens; it is a regular file (a directory, a FIFO or a device
// is refused before a byte of it is read, so that none can hold a run for
// ever or feed it without end); its size, taken from the open file, is
// within the program's limit; and it reads to its end.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "base/file_system.h"

namespace dix {

enum class InputFault { kNone, kCantOpen, kNotRegular, kTooLarge, kReadError };

/// No limit on an input's size.
inline constexpr uint64_t kAnySize = std::numeric_limits<uint64_t>::max();

/// The message of `fault`, one of base/messages.h, with a %s for the file.
/// REQUIRES: fault != InputFault::kNone.
const char* InputFaultText(InputFault fault);

/// Why the open file `file` is no input of at most `limit` bytes, or kNone;
/// `info` is what the file is.
InputFault CheckInput(ReadableFile& file, uint64_t limit, FileInfo& info);

struct Input {
  std::unique_ptr<ReadableFile> file;  ///< null unless fault is kNone
  FileInfo info;                       ///< what the open file is
  InputFault fault = InputFault::kNone;
};

/// Opens `path` and checks it as CheckInput does.
Input OpenInput(FileSystem& fs, const std::string& path, uint64_t limit = kAnySize);

/// Opens `path` as OpenInput does, without a limit, and reads it to its end
/// into `bytes`, but no more than `most` bytes (a caller that wants to tell a
/// file above its limit asks for one more). The size the open file gives
/// only sizes the buffer: a file can grow or shrink while it is read.
/// kReadError when a read fails; `info` is what the open file was.
InputFault ReadInput(FileSystem& fs, const std::string& path, uint64_t most, std::string& bytes,
                     FileInfo& info);

}  // namespace dix
