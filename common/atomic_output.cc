#include "common/atomic_output.h"

#include <cstdlib>
#include <optional>

#include "common/failure.h"
#include "common/format.h"
#include "common/interrupt_cleanup.h"
#include "common/memory_reserve.h"
#include "common/messages.h"

namespace dix {
namespace {

// An index is opened when the posting store may have filled the heap and
// spills have left it in pieces: a smaller buffer is slower, but still works.
// Each size is probed with malloc, which fails without a throw (operator new
// would spend the run's memory reserve); the heap then gives the string the
// block just freed. (Kept in a volatile, or the compiler may drop the probe.)
void ReserveBuffer(std::string& buffer) {
  for (size_t bytes = OutputFile::kDefaultBuffer;; bytes /= 8) {
    void* volatile probe = std::malloc(bytes + 1);
    if (probe != nullptr) {
      std::free(probe);
      buffer.reserve(bytes);
      return;
    }
    if (bytes < 512) MemoryReserve::OutOfMemory();
  }
}

}  // namespace

AtomicOutput::AtomicOutput(FileSystem& fs, const std::string& path, const char* program) : fs_(fs) {
  ReserveBuffer(buffer_);
  // A device or a pipe is opened by the path as given: the links to it need
  // not lead to a name (/dev/stdout -> /proc/self/fd/1 -> pipe:[N]).
  FileInfo info = fs.Stat(path);
  if (info.kind != FileKind::kOther) {
    target_ = fs.FollowLinks(path);
    info = fs.Stat(target_);
  }
  std::unique_ptr<WritableFile> file;
  if (info.kind == FileKind::kRegular || info.kind == FileKind::kMissing) {
    std::optional<unsigned> mode;
    if (info.kind == FileKind::kRegular) mode = info.mode;
    InterruptsHeld held;
    file = fs.CreateUnique(target_ + ".new-", mode, &unfinished_);
    if (file) NoteUnfinished(unfinished_.c_str());
  } else if (info.kind == FileKind::kOther) {
    file = fs.Create(path);
  }
  if (!file) Fail(Format(msg::kCantOpenForWriting, program, path));
  try {
    out_ = std::make_unique<OutputFile>(std::move(file), buffer_);
  } catch (...) {
    // No destructor runs for a half-made object: remove the new file here.
    Abandon();
    throw;
  }
}

AtomicOutput::~AtomicOutput() {
  if (committed_) return;
  out_.reset();
  Abandon();
}

void AtomicOutput::Abandon() {
  if (unfinished_.empty()) return;
  // Forgotten only once gone: an interrupt in between finds no file.
  fs_.Remove(unfinished_);
  ForgetUnfinished();
}

void AtomicOutput::Commit() {
  bool replacing = !unfinished_.empty();
  out_->Close(replacing);
  if (replacing) {
    // An interrupt now would remove the file under a name it may no longer
    // have: the rename goes through, then the signal.
    InterruptsHeld held;
    if (!fs_.Rename(unfinished_, target_)) Fail(msg::kWritingError);
    ForgetUnfinished();
  }
  committed_ = true;
}

}  // namespace dix
