#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/file_system.h"

namespace dix {
namespace {

FileInfo InfoOf(const struct stat& st) {
  FileInfo info;
  if (S_ISREG(st.st_mode)) {
    info.kind = FileKind::kRegular;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = FileKind::kDirectory;
  } else {
    info.kind = FileKind::kOther;
  }
  info.size = static_cast<uint64_t>(st.st_size);
  info.mode = st.st_mode & 07777;
  info.device = static_cast<uint64_t>(st.st_dev);
  info.inode = static_cast<uint64_t>(st.st_ino);
  return info;
}

FileInfo InfoOfOpen(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return {};
  return InfoOf(st);
}

class PosixReadable : public ReadableFile {
 public:
  /// `owned`: the file closes `fd` when it goes.
  explicit PosixReadable(int fd, bool owned = true) : fd_(fd), owned_(owned) {}
  ~PosixReadable() override {
    if (owned_) ::close(fd_);
  }

  long Read(void* buffer, size_t n) override {
    for (;;) {
      ssize_t got = ::read(fd_, buffer, n);
      if (got < 0 && errno == EINTR) continue;
      return static_cast<long>(got);
    }
  }

  long ReadAt(uint64_t offset, void* buffer, size_t n) override {
    for (;;) {
      ssize_t got = ::pread(fd_, buffer, n, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      return static_cast<long>(got);
    }
  }

  FileInfo Info() override { return InfoOfOpen(fd_); }

 private:
  int fd_;
  bool owned_;
};

class PosixWritable : public WritableFile {
 public:
  explicit PosixWritable(int fd) : fd_(fd) {}
  ~PosixWritable() override {
    if (fd_ >= 0) ::close(fd_);
  }
  /// Writes to `fd` from now on. REQUIRES: no descriptor yet.
  void Adopt(int fd) { fd_ = fd; }

  bool Write(const void* data, size_t n) override {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
      ssize_t put = ::write(fd_, p, n);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      p += put;
      n -= static_cast<size_t>(put);
    }
    return true;
  }

  bool Seek(uint64_t offset) override {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
  }

  bool Sync() override {
    if (::fsync(fd_) == 0) return true;
    // Devices and pipes cannot be synced; that is no write error.
    return errno == EINVAL || errno == EROFS;
  }

  bool Close() override {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

class PosixLock : public FileLock {
 public:
  explicit PosixLock(int fd) : fd_(fd) {}
  // Closing the only descriptor of the open file lets the lock go.
  ~PosixLock() override { ::close(fd_); }

  FileInfo Info() override { return InfoOfOpen(fd_); }

 private:
  int fd_;
};

unsigned PlainCreateMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override {
    // Without O_NONBLOCK, opening a FIFO waits for a writer, possibly
    // forever; the caller refuses anything but a regular file anyway.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixReadable>(fd);
  }

  std::unique_ptr<WritableFile> Create(const std::string& path) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixWritable>(fd);
  }

  std::unique_ptr<WritableFile> CreateUnique(const std::string& prefix,
                                             std::optional<unsigned> mode,
                                             std::string* path) override {
    // Whatever memory it takes is had before the file exists: a failed
    // allocation after it would leave a file that nobody knows of.
    std::string name = prefix + "XXXXXX";
    auto file = std::make_unique<PosixWritable>(-1);
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::fchmod(fd, mode ? *mode : PlainCreateMode()) != 0) {
      ::close(fd);
      ::unlink(name.c_str());
      return nullptr;
    }
    file->Adopt(fd);
    path->swap(name);
    return file;
  }

  FileInfo Stat(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    return InfoOf(st);
  }

  bool ListDirectory(const std::string& path,
                     const std::function<void(std::string_view)>& each) override {
#if defined(__linux__)
    // Read straight into a buffer on the stack: no heap for a directory
    // stream. A large directory is left to the caller to ask about by name.
    constexpr long kMostListed = 1024;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{fd};
    alignas(struct dirent64) char buffer[8192];
    long listed = 0;
    for (;;) {
      const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
      if (got == 0) return true;
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 || listed > kMostListed) return false;
      for (ssize_t at = 0; at < got; ++listed) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
        each(entry->d_name);
        at += entry->d_reclen;
      }
    }
#else
    return FileSystem::ListDirectory(path, each);
#endif
  }

  std::string FollowLinks(const std::string& path) override {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
      struct stat st;
      if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
      std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
      ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
      if (n < 0 || static_cast<size_t>(n) >= target.size()) return current;
      std::string next(target.data(), static_cast<size_t>(n));
      if (!next.empty() && next[0] != '/') {
        size_t slash = current.rfind('/');
        if (slash != std::string::npos) next = current.substr(0, slash + 1) + next;
      }
      current = next;
    }
    return current;
  }

  bool MayWrite(const std::string& path) override {
    struct stat st;
    const bool directory = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // The effective ids decide, as they do for the open that follows.
    return ::faccessat(AT_FDCWD, path.c_str(), directory ? W_OK | X_OK : W_OK, AT_EACCESS) == 0;
  }

  bool Rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    // The new name lives in the directory: sync it too, or a crash soon after
    // could bring the old index back. Where a directory cannot be synced,
    // that is no failure of the rename.
    size_t slash = to.rfind('/');
    std::string dir = slash == std::string::npos ? "." : to.substr(0, slash + 1);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return synced;
  }

  bool Remove(const std::string& path) override {
    return ::unlink(path.c_str()) == 0;
  }

  LockResult Lock(const std::string& path, bool wait, std::unique_ptr<FileLock>* lock) override {
    // Nothing is written through this descriptor; without O_NONBLOCK a FIFO
    // of that name would hold the run until some reader came.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return LockResult::kFailed;
    for (;;) {
      if (::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) break;
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? LockResult::kBusy : LockResult::kFailed;
    }
    *lock = std::make_unique<PosixLock>(fd);
    return LockResult::kLocked;
  }
};

}  // namespace

std::unique_ptr<ReadableFile> BorrowDescriptor(int fd) {
  return std::make_unique<PosixReadable>(fd, false);
}

FileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace dix
