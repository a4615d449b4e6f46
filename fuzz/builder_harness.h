// What the two builders' harnesses share: a run of a builder on fuzzed
// dictionary bytes and fuzzed arguments, once with a fuzzed byte budget for
// its posting blocks (so that it spills) and once without, both in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/console.h"
#include "base/file_system.h"
#include "builder/block_allocator.h"
#include "builder/builder_values.h"

namespace dix::fuzz {

using BuilderMain = int (*)(int argc, const char* const* argv, FileSystem& fs,
                            BlockAllocator& allocator, Console& console, Console& errors);

/// Runs `main`, the builder of `values`, on the input: a byte that picks the
/// argument count, two bytes of budget, two NUL-ended arguments (the third
/// and fourth), then the dictionary. Aborts when a run breaks a promise:
/// it ends otherwise than with success or a message the input can cause,
/// leaves files it should not, writes an index that fails the structural
/// checks, or writes other bytes under the budget than without it.
void FuzzBuilder(const BuilderValues& values, BuilderMain main, const uint8_t* data, size_t size);

}  // namespace dix::fuzz
