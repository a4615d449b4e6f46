/*
 * Checks an input through the open file, so that what is checked is also what gets read. OpenInput
 * runs CheckInput, and ReadInput goes through OpenInput before it fills its buffer. A fault ends
 * the work at the step that finds it.
 */
#include "base/input_file.h"

#include <algorithm>

#include "base/messages.h"

namespace dix {

const char* InputFaultText(InputFault fault) {
  switch (fault) {
    case InputFault::kCantOpen:
      return msg::kFileCantOpen;
    case InputFault::kNotRegular:
      return msg::kFileNotRegular;
    case InputFault::kTooLarge:
      return msg::kFileTooLarge;
    case InputFault::kReadError:
    case InputFault::kNone:
      break;
  }
  return msg::kFileReadError;
}

InputFault CheckInput(ReadableFile& file, uint64_t limit, FileInfo& info) {
  info = file.Info();
  if (info.kind != FileKind::kRegular) return InputFault::kNotRegular;
  if (info.size > limit) return InputFault::kTooLarge;
  return InputFault::kNone;
}

Input OpenInput(FileSystem& fs, const std::string& path, uint64_t limit) {
  Input input;
  input.file = fs.OpenForReading(path);
  if (!input.file) {
    input.fault = InputFault::kCantOpen;
    return input;
  }
  input.fault = CheckInput(*input.file, limit, input.info);
  if (input.fault != InputFault::kNone) input.file.reset();
  return input;
}

InputFault ReadInput(FileSystem& fs, const std::string& path, uint64_t most, std::string& bytes,
                     FileInfo& info) {
  Input input = OpenInput(fs, path);
  // Set before the fault is looked at, so that a refused file is described too.
  info = input.info;
  if (input.fault != InputFault::kNone) return input.fault;
  // One byte more than the size said: a file that has not grown is then
  // known to end without a second allocation.
  bytes.assign(static_cast<size_t>(info.size < most ? info.size + 1 : most), '\0');
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      // Stopping at `most` returns kNone as well, whether or not the file has more bytes.
      if (have >= most) break;
      // A file of 100 bytes that has grown fills its 101; the next size is 101 + 50 + 4096 = 4247,
      // or `most` if that is less.
      bytes.resize(static_cast<size_t>(std::min<uint64_t>(most, have + (have >> 1) + 4096)));
    }
    const long got = input.file->Read(bytes.data() + have, bytes.size() - have);
    if (got < 0) return InputFault::kReadError;
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  bytes.resize(have);
  return InputFault::kNone;
}

}  // namespace dix
