#include "base/atomic_output.h"

#include <cstdlib>
#include <optional>

#include "base/failure.h"
#include "base/format.h"
#include "base/interrupt_cleanup.h"
#include "base/memory_reserve.h"
#include "base/messages.h"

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

// The longest file name a directory holds on the systems the programs run
// on (NAME_MAX).
constexpr size_t kLongestName = 255;
// What the unfinished file's name adds to the target's: ".new-" and the six
// characters that make it unique.
constexpr const char* kUnfinishedMark = ".new-";
constexpr size_t kUnfinishedAdds = 5 + 6;

// What `path` leads to: a device or a pipe is opened by the path as given
// (the links to it need not lead to a name: /dev/stdout ->
// /proc/self/fd/1 -> pipe:[N]); anything else is the file at the end of its
// links, which a new file beside it replaces.
struct OutputTarget {
  std::string path;  // empty for a device or a pipe
  FileInfo info;
};

OutputTarget TargetOf(FileSystem& fs, const std::string& path) {
  OutputTarget target{"", fs.Stat(path)};
  if (target.info.kind != FileKind::kOther) {
    target.path = fs.FollowLinks(path);
    target.info = fs.Stat(target.path);
  }
  return target;
}

size_t NameStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// Whether a file of the target's name can be made: the rename would fail
// only after the work.
bool NameFits(const std::string& target) {
  return target.size() - NameStart(target) <= kLongestName;
}

// The start of the unfinished file's name, in the target's directory. A
// target name too long to take the mark and still fit the directory is cut
// short; the file is made new (never one that exists), so the shorter name
// can meet no other file.
std::string UnfinishedPrefix(const std::string& target) {
  const size_t start = NameStart(target);
  const size_t room = kLongestName - kUnfinishedAdds;
  if (target.size() - start <= room) return target + kUnfinishedMark;
  return target.substr(0, start + room) + kUnfinishedMark;
}

}  // namespace

void RefuseUnwritableOutput(FileSystem& fs, const std::string& path, const char* program) {
  const OutputTarget target = TargetOf(fs, path);
  bool writable = true;
  if (target.info.kind == FileKind::kDirectory) {
    writable = false;
  } else if (target.info.kind != FileKind::kOther && !NameFits(target.path)) {
    writable = false;
  } else if (target.info.kind == FileKind::kOther) {
    writable = fs.MayWrite(path);
  } else {
    // The new file is made beside the target and renamed over it.
    const size_t start = NameStart(target.path);
    writable = fs.MayWrite(start == 0 ? "." : target.path.substr(0, start));
  }
  if (!writable) Fail(Format(msg::kCantOpenForWriting, program, path));
}

AtomicOutput::AtomicOutput(FileSystem& fs, const std::string& path, const char* program) : fs_(fs) {
  ReserveBuffer(buffer_);
  const OutputTarget resolved = TargetOf(fs, path);
  target_ = resolved.path;
  const FileInfo& info = resolved.info;
  std::unique_ptr<WritableFile> file;
  if ((info.kind == FileKind::kRegular || info.kind == FileKind::kMissing) && NameFits(target_)) {
    std::optional<unsigned> mode;
    if (info.kind == FileKind::kRegular) mode = info.mode;
    InterruptsHeld held;
    file = fs.CreateUnique(UnfinishedPrefix(target_), mode, &unfinished_);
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
