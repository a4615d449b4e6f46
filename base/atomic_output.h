// A file written whole or not at all: an index, or a converted dictionary. A
// failed run never leaves a truncated file behind: when the path names a
// regular file (or nothing), the bytes go to a new file beside it, renamed
// over the path only once complete and on disk. Other targets (devices,
// pipes) are written directly. An interrupt removes the unfinished file too
// (interrupt_cleanup.h).
#pragma once

#include <memory>
#include <string>

#include "base/file_system.h"
#include "base/output_file.h"

namespace dix {

/// Ends the run with "`program`: Can't open file %s for writing" when it is
/// known already that AtomicOutput could not open `path`: it is a directory,
/// or the directory it would be made in (or the device) may not be written.
/// Called before the work whose result would be lost.
void RefuseUnwritableOutput(FileSystem& fs, const std::string& path, const char* program);

class AtomicOutput {
 public:
  /// Opens `path` for writing; ends the run with "`program`: Can't open file
  /// %s for writing" when it cannot. A symbolic link at `path` is followed;
  /// the finished file keeps the permission bits of the file it replaces.
  AtomicOutput(FileSystem& fs, const std::string& path, const char* program);
  /// Without a Commit, removes the unfinished file and leaves `path` as it was.
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  OutputFile& file() { return *out_; }

  /// Flushes, syncs and closes the file and puts it in place at the path.
  void Commit();

 private:
  // Removes the unfinished file, if there is one.
  void Abandon();

  FileSystem& fs_;
  std::string target_;      // the file the index replaces
  std::string unfinished_;  // the new file, when the index is replaced whole
  std::string buffer_;      // the output buffer, taken before the file is made
  std::unique_ptr<OutputFile> out_;
  bool committed_ = false;
};

}  // namespace dix
