// A file system held in memory: lets LOOKIX run the builders' own code on a
// dictionary and capture the index they write, without touching the disk.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/file_system.h"

namespace dix::check {

class MemoryFileSystem : public FileSystem {
 public:
  /// Puts a file with `bytes` at `path`, replacing any.
  void Put(const std::string& path, std::string bytes);
  /// The same without a copy: the file reads `bytes`, which no one writes.
  void Share(const std::string& path, std::shared_ptr<const std::string> bytes);
  /// The bytes of `path`; null when there is no such file.
  const std::string* Get(const std::string& path) const;
  /// How many files there are.
  size_t count() const { return files_.size(); }

  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override;
  std::unique_ptr<WritableFile> Create(const std::string& path) override;
  std::unique_ptr<WritableFile> CreateUnique(const std::string& prefix,
                                             std::optional<unsigned> mode,
                                             std::string* path) override;
  FileInfo Stat(const std::string& path) override;
  std::string FollowLinks(const std::string& path) override { return path; }
  bool Rename(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  LockResult Lock(const std::string& path, bool wait, std::unique_ptr<FileLock>* lock) override;

 private:
  // Shared so that a file stays readable through a stream opened before it
  // was removed or renamed over, as on disk.
  std::map<std::string, std::shared_ptr<const std::string>> files_;
  int unique_ = 0;
};

}  // namespace dix::check
