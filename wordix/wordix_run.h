// The forward builder's run: WORDIX [dictionary [index [word-limit [report]]]].
#pragma once

#include "common/block_allocator.h"
#include "common/console.h"
#include "common/file_system.h"

namespace dix {

/// Runs WORDIX with the command line `argv[0..argc)`, printing to `console`;
/// returns the exit status (0 done, 1 failed).
int RunWordix(int argc, const char* const* argv, FileSystem& fs, BlockAllocator& allocator,
              Console& console);

}  // namespace dix
