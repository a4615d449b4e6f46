// Shared by the tests of runs that spill: the two builders as these tests
// see them, the files of a run in the working directory, and the names of
// its temporary files.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/file_system.h"
#include "builder/block_allocator.h"
#include "hanzix/hanzix_run.h"
#include "tests/budget_allocator.h"
#include "tests/test_support.h"
#include "wordix/wordix_run.h"

namespace dix::test {

constexpr char kDictionary[] = "dict.dic";
constexpr char kIndex[] = "out.idx";

using RunFunction = int (*)(int, const char* const*, FileSystem&, BlockAllocator&, Console&,
                            Console&);

struct Builder {
  const char* name;      ///< also the stem of its temporary files
  RunFunction run;       ///< the program in-process
  const char* path;      ///< the built program
  int keys;              ///< entries of its table
  const char* too_many;  ///< its message after it made its last temporary file, 098
};

inline std::ostream& operator<<(std::ostream& os, const Builder& b) {
  return os << b.name;
}

inline const Builder kWordix{"WORDIX", RunWordix, WordixPath(), 9999, "Too many temporary files!"};
inline const Builder kHanzix{
    "HANZIX", RunHanzix, HanzixPath(), 6769,
    "Too many temporary files! Consider free more RAM before run it again\n"};

/// Runs `b` in-process on dict.dic and out.idx in the working directory,
/// with `extra` arguments after them.
inline ProgramResult RunBuilder(const Builder& b, BlockAllocator& allocator,
                                FileSystem& fs = RealFileSystem(),
                                const std::vector<const char*>& extra = {}) {
  std::vector<const char*> argv = {b.name, kDictionary, kIndex};
  argv.insert(argv.end(), extra.begin(), extra.end());
  Console console(-1);
  int status =
      b.run(static_cast<int>(argv.size()), argv.data(), fs, allocator, console, StandardError());
  return {status, console.captured()};
}

/// RunBuilder with blocks from a budget of `budget` bytes.
inline ProgramResult RunWithBudget(const Builder& b, size_t budget,
                                   FileSystem& fs = RealFileSystem()) {
  BudgetAllocator allocator(budget);
  return RunBuilder(b, allocator, fs);
}

/// Temporary file `number` of `b`: WORDIX.000 and on.
inline std::string TemporaryName(const Builder& b, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%s.%03d", b.name, number);
  return name;
}

/// Whether `name` is one of the temporary files `b` may make.
inline bool IsTemporaryName(const Builder& b, const std::string& name) {
  for (int i = 0; i < 99; ++i) {
    if (name == TemporaryName(b, i)) return true;
  }
  return false;
}

/// Removes every file in `dir` but the dictionary.
inline void ClearAllButDictionary(const std::string& dir) {
  for (const std::string& name : ListDir(dir)) {
    if (name != kDictionary) std::remove((dir + "/" + name).c_str());
  }
}

}  // namespace dix::test
