// The reverse builder's run: HANZIX [dictionary [index [verbose]]].
#pragma once

#include <string>

#include "base/console.h"
#include "base/file_system.h"
#include "builder/block_allocator.h"
#include "index_format/layout.h"

namespace dix {

/// What a reverse build is asked to do.
struct ReverseSettings {
  std::string dictionary = kDefaultDictionary;
  std::string index = kReverseLayout.default_index;
  bool verbose = false;  ///< trace every line, add, spilled key and the fix-up
};

/// Builds the reverse index as HANZIX does, printing to `console`. Ends with
/// a Failure carrying the message when the build fails.
void BuildReverseIndex(const ReverseSettings& settings, FileSystem& fs, BlockAllocator& allocator,
                       Console& console);

/// Runs HANZIX with the command line `argv[0..argc)`, printing to `console`;
/// returns the exit status (0 done, 1 failed, as when some of the console
/// output could not be written: `errors` says so).
int RunHanzix(int argc, const char* const* argv, FileSystem& fs, BlockAllocator& allocator,
              Console& console, Console& errors = StandardError());

}  // namespace dix
