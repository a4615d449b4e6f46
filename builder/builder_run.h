// What a run of either builder works with, and how it ends: the posting
// store, the temporary index files it spills to, the offset table they
// share, and the final write of the index.
#pragma once

#include <cstdint>

#include "base/atomic_output.h"
#include "base/console.h"
#include "base/file_system.h"
#include "builder/block_allocator.h"
#include "builder/builder_values.h"
#include "builder/dictionary.h"
#include "builder/offset_table.h"
#include "builder/posting_store.h"
#include "builder/temporary_files.h"

namespace dix {

class BuilderRun {
 public:
  /// `verbose` turns on the per-key lines of spills.
  BuilderRun(const BuilderValues& values, FileSystem& fs, BlockAllocator& allocator,
             Console& console, bool verbose);

  PostingStore& store() { return store_; }
  RunCounters& counters() { return counters_; }
  Console& console() { return console_; }
  const TemporaryFiles& temporaries() const { return temporaries_; }

  /// Writes the final index into `index`: straight from the store, or, when
  /// the run has spilled, by spilling once more and joining every temporary
  /// file. Then puts the index in place and deletes the temporary files.
  /// `first_entries` (reverse layout only) holds a value per key.
  void WriteIndex(AtomicOutput& index, const int32_t* first_entries);

 private:
  const BuilderValues& values_;
  Console& console_;
  RunCounters counters_;
  OffsetTable table_;
  PostingStore store_;
  TemporaryFiles temporaries_;
};

}  // namespace dix
