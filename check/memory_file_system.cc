/*
 * Keeps each file as a shared string under its path. Streams and locks are given the string
 * itself, so removing or replacing a path drops only the map's share and they go on with the old
 * bytes. A file being written is the same string the map holds, so Get and Stat see every write at
 * once, without waiting for Close.
 */
#include "check/memory_file_system.h"

#include <cstdint>
#include <cstring>

#include "base/memory_file.h"

namespace dix::check {
namespace {

class MemoryWritable : public WritableFile {
 public:
  explicit MemoryWritable(std::shared_ptr<std::string> bytes) : bytes_(std::move(bytes)) {}

  bool Write(const void* data, size_t n) override {
    // Writing inside the file overwrites and never shortens it. After a seek past the end the gap
    // becomes zeros: with 10 bytes, a seek to 20 and a write of 3 give 23 bytes, 10 to 19 being
    // zero.
    if (bytes_->size() < position_ + n) bytes_->resize(position_ + n);
    std::memcpy(bytes_->data() + position_, data, n);
    position_ += n;
    return true;
  }
  bool Seek(uint64_t offset) override {
    position_ = offset;
    return true;
  }
  bool Sync() override { return true; }
  bool Close() override { return true; }

 private:
  std::shared_ptr<std::string> bytes_;
  size_t position_ = 0;
};

// Nothing else runs in this file system: every lock is had at once.
class MemoryLock : public FileLock {
 public:
  explicit MemoryLock(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
  FileInfo Info() override { return BytesInfo(bytes_); }

 private:
  std::shared_ptr<const std::string> bytes_;
};

}  // namespace

void MemoryFileSystem::Put(const std::string& path, std::string bytes) {
  files_[path] = std::make_shared<const std::string>(std::move(bytes));
}

void MemoryFileSystem::Share(const std::string& path, std::shared_ptr<const std::string> bytes) {
  files_[path] = std::move(bytes);
}

// The pointer is borrowed: replacing or removing the path can free the string, so copy what must
// last longer.
const std::string* MemoryFileSystem::Get(const std::string& path) const {
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : it->second.get();
}

std::unique_ptr<ReadableFile> MemoryFileSystem::OpenForReading(const std::string& path) {
  auto it = files_.find(path);
  if (it == files_.end()) return nullptr;
  return ReadableBytes(it->second);
}

std::unique_ptr<WritableFile> MemoryFileSystem::Create(const std::string& path) {
  auto bytes = std::make_shared<std::string>();
  // A new string rather than a cleared one, because open readers may still hold the old one.
  files_[path] = bytes;
  return std::make_unique<MemoryWritable>(bytes);
}

std::unique_ptr<WritableFile> MemoryFileSystem::CreateUnique(const std::string& prefix,
                                                             std::optional<unsigned> /*mode*/,
                                                             std::string* path) {
  // The counter carries on between calls, and the loop passes over names that were put there by
  // other means.
  do {
    *path = prefix + std::to_string(unique_++);
  } while (files_.count(*path) != 0);
  return Create(*path);
}

FileInfo MemoryFileSystem::Stat(const std::string& path) {
  auto it = files_.find(path);
  if (it == files_.end()) return {};
  return BytesInfo(it->second);
}

bool MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  auto it = files_.find(from);
  if (it == files_.end()) return false;
  std::shared_ptr<const std::string> bytes = it->second;
  // Erasing comes before storing so that a rename onto the same path keeps the file; the other way
  // round would delete it. The copied pointer keeps the bytes alive in between.
  files_.erase(it);
  files_[to] = std::move(bytes);
  return true;
}

bool MemoryFileSystem::Remove(const std::string& path) {
  return files_.erase(path) != 0;
}

LockResult MemoryFileSystem::Lock(const std::string& path, bool /*wait*/,
                                  std::unique_ptr<FileLock>* lock) {
  // Looking up a missing path adds a null entry, which the other methods would dereference. It is
  // filled through the reference with an empty file, while an existing file keeps its bytes.
  std::shared_ptr<const std::string>& bytes = files_[path];
  if (!bytes) bytes = std::make_shared<const std::string>();
  *lock = std::make_unique<MemoryLock>(bytes);
  return LockResult::kLocked;
}

}  // namespace dix::check
