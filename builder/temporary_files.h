// Temporary index files WORDIX.000, WORDIX.001, ... (HANZIX.nnn): the store
// written away when memory runs out, kept open for reading until the join.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/file_system.h"
#include "builder/builder_values.h"
#include "builder/key_lines.h"
#include "builder/offset_table.h"
#include "builder/optional_memory.h"
#include "builder/posting_store.h"

namespace dix {

class TemporaryFiles : public SpillTarget {
 public:
  struct File {
    std::string name;
    std::unique_ptr<ReadableFile> stream;
    uint64_t size = 0;  ///< bytes written: the table and the lists
  };

  /// `verbose` adds a line per key to every spill.
  TemporaryFiles(const BuilderValues& values, FileSystem& fs, Console& console, OffsetTable& table,
                 bool verbose);

  /// Writes the whole store to the next temporary index file, empties the
  /// store and keeps the file open for reading. Ends the run when the file
  /// cannot be written or reopened, and after the spill that brings the
  /// count to kMaxTemporaryFiles.
  void Spill(PostingStore& store) override;

  int count() const { return static_cast<int>(files_.size()); }
  const std::vector<File>& files() const { return files_; }

  /// Closes and deletes every temporary index file, then lets the lock on
  /// them go.
  void RemoveAll();

 private:
  void FillEmpty(int from, int to);

  const BuilderValues& values_;
  FileSystem& fs_;
  Console& console_;
  OffsetTable& table_;
  bool verbose_;
  std::string write_buffer_;  // held from the start: a spill happens when memory is short
  // Given back as a spill starts, so that opening its file finds memory on a
  // full heap; taken again once the store is empty.
  OptionalBlock<char> cushion_;
  std::vector<File> files_;
  KeyLines progress_;
  // Held from the first spill until the files are deleted (temporary_lock.h).
  std::unique_ptr<FileLock> lock_;
};

}  // namespace dix
