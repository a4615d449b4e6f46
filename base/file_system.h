// The disk, as the builders see it. The programs use PosixFileSystem; tests
// wrap it to make any open, read, write, seek, sync, close or rename fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dix {

enum class FileKind { kMissing, kRegular, kDirectory, kOther };

struct FileInfo {
  FileKind kind = FileKind::kMissing;
  uint64_t size = 0;
  unsigned mode = 0;  ///< permission bits
  /// Which file it is: two names of one file have the same pair. Inode 0
  /// when the file system keeps no such number.
  uint64_t device = 0;
  uint64_t inode = 0;
};

/// Whether `a` and `b` are known to be one and the same file.
inline bool SameFile(const FileInfo& a, const FileInfo& b) {
  return a.kind != FileKind::kMissing && b.kind != FileKind::kMissing && a.inode != 0 &&
         a.inode == b.inode && a.device == b.device;
}

class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  /// Reads up to `n` bytes at the current position and moves past them.
  /// Returns the count read, 0 at the end of the file, -1 on error.
  virtual long Read(void* buffer, size_t n) = 0;
  /// Reads up to `n` bytes at `offset`; the current position stays.
  /// Returns the count read, 0 at or past the end, -1 on error.
  virtual long ReadAt(uint64_t offset, void* buffer, size_t n) = 0;
  /// What the open file is.
  virtual FileInfo Info() = 0;
};

class WritableFile {
 public:
  virtual ~WritableFile() = default;
  /// Writes all `n` bytes at the current position, or returns false.
  virtual bool Write(const void* data, size_t n) = 0;
  /// Moves the write position to `offset`.
  virtual bool Seek(uint64_t offset) = 0;
  /// Makes what was written durable.
  virtual bool Sync() = 0;
  /// Closes the file; false when the system reports a deferred error.
  virtual bool Close() = 0;
};

/// An exclusive advisory lock on an open file, held until the object goes.
class FileLock {
 public:
  virtual ~FileLock() = default;
  /// What the locked file is; its name may have been removed since it was
  /// opened.
  virtual FileInfo Info() = 0;
};

enum class LockResult { kLocked, kBusy, kFailed };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Opens `path` for binary reading; null on failure.
  virtual std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) = 0;
  /// Opens `path` for writing, creating or truncating it; null on failure.
  virtual std::unique_ptr<WritableFile> Create(const std::string& path) = 0;
  /// Creates a new file whose name starts with `prefix` and that did not
  /// exist before; stores its name in `*path`. It gets permission bits
  /// `mode`, or without one those a plain create would give. Null on failure.
  virtual std::unique_ptr<WritableFile> CreateUnique(const std::string& prefix,
                                                     std::optional<unsigned> mode,
                                                     std::string* path) = 0;
  /// What `path` names, following symbolic links.
  virtual FileInfo Stat(const std::string& path) = 0;
  /// Calls `each` with the name of every entry of the directory `path` and
  /// returns true, when the names can be had at once; false when not (then
  /// `each` may have seen some of them), and a file system need not list.
  virtual bool ListDirectory(const std::string& path,
                             const std::function<void(std::string_view)>& each) {
    (void)path;
    (void)each;
    return false;
  }
  /// The path that `path` leads to once every symbolic link on its last
  /// component is followed (the path itself when it is no link).
  virtual std::string FollowLinks(const std::string& path) = 0;
  /// Whether this process may write the file `path`, or make files in it
  /// when it is a directory, as far as its permissions and a read-only
  /// mount tell; true when a file system cannot say.
  virtual bool MayWrite(const std::string& path) {
    (void)path;
    return true;
  }
  /// Atomically replaces `to` with `from`; once it returns true the
  /// replacement is on disk, as far as the system can promise it.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  /// Deletes `path`.
  virtual bool Remove(const std::string& path) = 0;
  /// Opens `path`, creating it when missing but never truncating it, and
  /// takes an exclusive advisory lock on the open file into `*lock`. When
  /// another holds one: with `wait` waits until it is let go, without
  /// returns kBusy. kFailed when the file cannot be opened or locked.
  virtual LockResult Lock(const std::string& path, bool wait, std::unique_ptr<FileLock>* lock) = 0;
};

/// The real disk, through POSIX calls.
FileSystem& RealFileSystem();

/// A file over the open descriptor `fd`, which stays the caller's: never
/// closed here.
std::unique_ptr<ReadableFile> BorrowDescriptor(int fd);

}  // namespace dix
