// The index file being written. A failed build never leaves a truncated index
// behind: when the index path names a regular file (or nothing), the index is
// written to a new file beside it and renamed over the path only once it is
// complete and on disk. Other targets (devices, pipes) are written directly.
#pragma once

#include <memory>
#include <string>

#include "common/builder_values.h"
#include "common/file_system.h"
#include "common/output_file.h"

namespace dix {

class IndexOutput {
 public:
  /// Opens the index at `path`; ends the run with "Can't open file %s for
  /// writing" when it cannot. A symbolic link at `path` is followed; the
  /// finished file keeps the permission bits of the file it replaces.
  IndexOutput(FileSystem& fs, const std::string& path, const BuilderValues& values);
  /// Without a Commit, removes the unfinished file and leaves `path` as it was.
  ~IndexOutput();
  IndexOutput(const IndexOutput&) = delete;
  IndexOutput& operator=(const IndexOutput&) = delete;

  OutputFile& file() { return *out_; }

  /// Flushes, syncs and closes the index and puts it in place at the path.
  void Commit();

 private:
  FileSystem& fs_;
  std::string target_;      // the file the index replaces
  std::string unfinished_;  // the new file, when the index is replaced whole
  std::string buffer_;      // the output buffer, taken before the file is made
  std::unique_ptr<OutputFile> out_;
  bool committed_ = false;
};

}  // namespace dix
