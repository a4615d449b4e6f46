// The forward builder's run: WORDIX [dictionary [index [word-limit [report]]]].
#pragma once

#include <optional>
#include <string>

#include "base/console.h"
#include "base/file_system.h"
#include "builder/block_allocator.h"
#include "index_format/keywords.h"
#include "index_format/layout.h"

namespace dix {

/// What a forward build is asked to do.
struct ForwardSettings {
  std::string dictionary = kDefaultDictionary;
  std::string index = kForwardLayout.default_index;
  int word_limit = kDefaultWordLimit;  ///< at least 1
  std::optional<int> report_above;     ///< print a line per add to a list longer than this
};

/// Builds the forward index as WORDIX does, printing to `console`. Ends with
/// a Failure carrying the message when the build fails.
void BuildForwardIndex(const ForwardSettings& settings, FileSystem& fs, BlockAllocator& allocator,
                       Console& console);

/// Runs WORDIX with the command line `argv[0..argc)`, printing to `console`;
/// returns the exit status (0 done, 1 failed, as when some of the console
/// output could not be written: `errors` says so).
int RunWordix(int argc, const char* const* argv, FileSystem& fs, BlockAllocator& allocator,
              Console& console, Console& errors = StandardError());

}  // namespace dix
