// The join: the final index assembled key by key from the slices of all
// temporary index files, in spill order.
#pragma once

#include <cstdint>

#include "base/console.h"
#include "builder/final_index.h"
#include "builder/temporary_files.h"

namespace dix {

/// Writes the final index from every file of `temporaries` through `writer`
/// and prints the end-of-join report. `first_entries` as for WriteDirect.
/// A slice that begins with the offset the key's joined list ends with (the
/// same line offered on both sides of a spill) gives that item once. Ends
/// the run when a joined list would pass kJoinBufferBytes or a temporary
/// file cannot be read.
void Join(const BuilderValues& values, TemporaryFiles& temporaries, const int32_t* first_entries,
          FinalIndexWriter& writer, Console& console);

}  // namespace dix
