#include "builder/temporary_lock.h"

#include <string>

#include "base/failure.h"
#include "base/format.h"
#include "base/messages.h"

namespace dix {
namespace {

// A run that held the lock deletes the file before it lets go, so a lock won
// after a wait may be on a file that has no name any more; another run may
// even have made a new one.
bool StillNamed(FileLock& lock, FileSystem& fs, const std::string& name) {
  FileInfo now = fs.Stat(name);
  if (now.kind == FileKind::kMissing) return false;
  FileInfo held = lock.Info();
  if (held.inode == 0 || now.inode == 0) return true;  // no numbers to tell files apart
  return SameFile(held, now);
}

}  // namespace

std::unique_ptr<FileLock> LockTemporaryFiles(FileSystem& fs, const BuilderValues& values,
                                             Console& console) {
  const std::string name = values.temporary_name(0);
  bool told = false;
  for (;;) {
    std::unique_ptr<FileLock> lock;
    LockResult result = fs.Lock(name, false, &lock);
    if (result == LockResult::kBusy) {
      if (!told) {
        console.Print(msg::kWaitingForAnotherRun, values.name, name);
        console.Flush();
        told = true;
      }
      result = fs.Lock(name, true, &lock);
    }
    if (result != LockResult::kLocked) Fail(Format(msg::kCantCreateTemporary, name));
    if (StillNamed(*lock, fs, name)) return lock;
  }
}

}  // namespace dix
