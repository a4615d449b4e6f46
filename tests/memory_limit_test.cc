// The built programs under a real process memory limit: the heap itself says
// no, the store spills, and the index still comes out byte for byte as
// without the limit, with every temporary file gone.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tests/dictionary_generator.h"
#include "tests/spill_test_support.h"
#include "tests/test_support.h"
#include "tests/under_asan.h"

namespace dix::test {
namespace {

ProgramResult RunUnder(const Builder& b, const std::string& dir, rlim_t data_limit) {
  return RunProgram(b.path, {kDictionary, kIndex}, dir, [data_limit] {
    if (data_limit == RLIM_INFINITY) return;
    struct rlimit limit = {data_limit, data_limit};
    if (::setrlimit(RLIMIT_DATA, &limit) != 0) ::_exit(125);
  });
}

/// A dictionary made once per size and kept for the whole test program.
const std::string& Dictionary(int entries) {
  static std::vector<std::pair<int, std::string>> made;
  for (const auto& [n, text] : made) {
    if (n == entries) return text;
  }
  DictionaryShape shape;
  shape.entries = entries;
  shape.seed = 20260;
  shape.vocabulary = 20000;  // keeps every posting list far below the join's limit
  made.emplace_back(entries, GenerateDictionary(shape));
  return made.back().second;
}

class MemoryLimitTest : public ::testing::TestWithParam<Builder> {
 protected:
  void SetUp() override {
#ifdef DIX_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than any useful limit";
#endif
    base_ = SmallestWorkingLimit();
    if (base_ == 0) GTEST_SKIP() << "RLIMIT_DATA does not hold the heap back on this system";
  }

  /// The data limit a run needs besides its posting lists: the least limit
  /// under which the builder still indexes a ten-entry dictionary (0 when
  /// even a tiny limit does not stop it). Measured rather than assumed, as
  /// it depends on the C and C++ runtime.
  rlim_t SmallestWorkingLimit() {
    ScratchDir dir;
    DictionaryShape tiny;
    tiny.entries = 10;
    WriteFile(dir / kDictionary, GenerateDictionary(tiny));
    auto works = [&](rlim_t limit) { return RunUnder(GetParam(), dir.path(), limit).status == 0; };
    rlim_t fails = 64 << 10;
    rlim_t passes = 256 << 20;
    if (works(fails)) return 0;
    if (!works(passes)) ADD_FAILURE() << "no run under 256 MiB of data";
    while (passes - fails > 4096) {
      rlim_t middle = (fails + passes) / 2;
      (works(middle) ? passes : fails) = middle;
    }
    return passes;
  }

  /// Runs the builder on `entries` generated entries without a limit.
  std::string Reference(const ScratchDir& dir, int entries) {
    WriteFile(dir / kDictionary, Dictionary(entries));
    ProgramResult run = RunUnder(GetParam(), dir.path(), RLIM_INFINITY);
    EXPECT_EQ(run.status, 0) << run.output.substr(run.output.size() - 200);
    EXPECT_EQ(Count(run.output, "Writing to temporary file"), 0) << "the reference run spilled";
    return ReadFile(dir / kIndex);
  }

  /// Runs under `base_ + headroom` bytes of data, expects a complete run
  /// with at least two spills and the unlimited index; returns the spills.
  /// The heap grows in steps of about 128 KiB, so the room for posting lists
  /// does too: headrooms are chosen between two steps, clear of the lowest
  /// two (which leave a run too little to work with, see below: a small run
  /// fits into less than a big one needs besides its lists, so the base is
  /// up to a step below what the big run needs).
  int ExpectSameIndexUnder(const ScratchDir& dir, rlim_t headroom, const std::string& reference) {
    const Builder& b = GetParam();
    ClearAllButDictionary(dir.path());
    ProgramResult run = RunUnder(b, dir.path(), base_ + headroom);
    int spills = Count(run.output, "\nWriting to temporary file: " + std::string(b.name) + ".");
    std::string context = "headroom " + std::to_string(headroom >> 10) + " KiB, " +
                          std::to_string(spills) + " temporary files, output ends: " +
                          run.output.substr(run.output.size() > 120 ? run.output.size() - 120 : 0);
    EXPECT_EQ(run.status, 0) << context;
    EXPECT_GE(spills, 2) << context;
    EXPECT_EQ(Count(run.output,
                    "Now joining " + std::to_string(spills) + " temporary files, please wait...\n"),
              1)
        << context;
    EXPECT_TRUE(Exists(dir / kIndex) && ReadFile(dir / kIndex) == reference)
        << "index differs; " << context;
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{kDictionary, kIndex})) << context;
    std::cout << "[ spills   ] " << b.name << ": " << context.substr(0, context.find(',', 20))
              << "\n";
    return spills;
  }

  rlim_t base_ = 0;
};

TEST_P(MemoryLimitTest, SpillingUnderTheLimitGivesTheUnlimitedIndex) {
  ScratchDir dir;
  const std::string reference = Reference(dir, 200000);
  int most = 0;
  int fewest = 1000;
  for (rlim_t headroom : {336u << 10, 464u << 10, 848u << 10}) {
    int spills = ExpectSameIndexUnder(dir, headroom, reference);
    most = std::max(most, spills);
    fewest = std::min(fewest, spills);
  }
  // Less memory, more temporary files: the limit is what drives the spills.
  EXPECT_GT(most, fewest);
}

TEST_P(MemoryLimitTest, ManySpillsOnANearlyFullSizeDictionary) {
  // About 15 MiB, close to the 16 MiB that 3-byte offsets can address.
  ScratchDir dir;
  const std::string reference = Reference(dir, 380000);
  ExpectSameIndexUnder(dir, 336u << 10, reference);
}

TEST_P(MemoryLimitTest, TightLimitsEndCleanlyOrSucceed) {
  // On the lowest step of the heap there is next to no room for posting
  // lists: a run may run out of temporary files or of memory for the spill
  // itself. It must then say so and leave the previous index alone, with no
  // unfinished index file beside it.
  const Builder& b = GetParam();
  ScratchDir dir;
  const std::string reference = Reference(dir, 200000);
  for (rlim_t headroom : {0u, 48u << 10}) {
    ClearAllButDictionary(dir.path());
    WriteFile(dir / kIndex, "previous index");
    ProgramResult run = RunUnder(b, dir.path(), base_ + headroom);
    SCOPED_TRACE("headroom " + std::to_string(headroom >> 10) + " KiB, output ends: " +
                 run.output.substr(run.output.size() > 120 ? run.output.size() - 120 : 0));
    std::cout << "[ spills   ] " << b.name << ": headroom " << (headroom >> 10) << " KiB, "
              << Count(run.output, "\nWriting to temporary file: ") << " temporary files, status "
              << run.status << "\n";
    if (run.status == 0) {
      EXPECT_TRUE(ReadFile(dir / kIndex) == reference);
      EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{kDictionary, kIndex}));
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(EndsWith(run.output, "Not enough memory!\n") || EndsWith(run.output, b.too_many));
    EXPECT_EQ(ReadFile(dir / kIndex), "previous index");
    for (const std::string& name : ListDir(dir.path())) {
      EXPECT_TRUE(name == kDictionary || name == kIndex || IsTemporaryName(b, name))
          << "left behind: " << name;
    }
  }
}

TEST_P(MemoryLimitTest, EveryLimitFromTheLoadersFloorUpGivesTheIndexOrNotEnoughMemory) {
  // Whatever allocation fails -- in the run, in main, in the runtime -- the
  // run ends with "Not enough memory!" and status 1, never by a signal. The
  // sweep goes up in steps of 4 KiB. Under the lowest limits the process
  // never gets to main: first the kernel cannot set it up (it is killed
  // before it says anything), then the dynamic loader cannot map what it
  // needs (it says so and exits 127, a status the builders never use). From
  // the loader's floor up every run is the builder's own, and the sweep goes
  // on through the limits at which it spills and joins until a run completes
  // without a temporary file.
  const Builder& b = GetParam();
  ScratchDir dir;
  const std::string reference = Reference(dir, 30000);
  enum class Phase { kKernel, kLoader, kBuilder } phase = Phase::kKernel;
  rlim_t floor = 0;
  int failed = 0;
  int spilled = 0;
  rlim_t limit = 4096;
  for (;; limit += 4096) {
    ASSERT_LT(limit, 64u << 20) << "no run without a temporary file";
    ClearAllButDictionary(dir.path());
    WriteFile(dir / kIndex, "previous index");
    ProgramResult run = RunUnder(b, dir.path(), limit);
    if (phase != Phase::kBuilder) {
      if (phase == Phase::kKernel && run.status == -1 && run.output.empty()) continue;
      if (run.status == 127) {
        phase = Phase::kLoader;
        continue;
      }
      phase = Phase::kBuilder;
      floor = limit;
    }
    SCOPED_TRACE("limit " + std::to_string(limit >> 10) + " KiB, status " +
                 std::to_string(run.status) + ", output ends: " +
                 run.output.substr(run.output.size() > 120 ? run.output.size() - 120 : 0));
    ASSERT_TRUE(run.status == 0 || run.status == 1);
    if (run.status == 1) {
      ++failed;
      EXPECT_TRUE(EndsWith(run.output, "Not enough memory!\n"));
      EXPECT_EQ(ReadFile(dir / kIndex), "previous index");
      for (const std::string& name : ListDir(dir.path())) {
        EXPECT_TRUE(name == kDictionary || name == kIndex || IsTemporaryName(b, name))
            << "left behind: " << name;
      }
      continue;
    }
    EXPECT_TRUE(ReadFile(dir / kIndex) == reference);
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{kDictionary, kIndex}));
    if (Count(run.output, "\nWriting to temporary file: ") == 0) break;
    ++spilled;
  }
  std::cout << "[ floor    ] " << b.name << ": the loader's floor is " << (floor >> 10)
            << " KiB; Not enough memory under " << failed << " limits, the index under " << spilled
            << " that spill; complete without spilling from " << (limit >> 10) << " KiB\n";
  EXPECT_GT(failed, 0) << "the sweep met no memory failure";
  EXPECT_GT(spilled, 0) << "the sweep met no run that spilled";
}

#ifdef DIX_DICCONV_PATH
TEST(DicconvMemoryLimitTest, EveryLimitUpToACompleteRunGivesTheOutputOrNotEnoughMemory) {
  // The conversion's own tables, the C library's converter (which it loads
  // when first asked for one) and the output all need memory: whichever of
  // them cannot have it, the run says "Not enough memory!", not that the
  // conversion does not exist. The limits at which the process never gets
  // to main are passed over, as in the builders' sweep.
#ifdef DIX_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than any useful limit";
#endif
  ScratchDir dir;
  WriteFile(dir / "in.u8", ReadFile(DIX_FIXTURES "/dicconv/sample.u8"));
  auto run_under = [&](rlim_t data_limit) {
    std::remove((dir / "out.dic").c_str());
    return RunProgram(DicconvPath(), {"in.u8", "out.dic"}, dir.path(), [data_limit] {
      if (data_limit == RLIM_INFINITY) return;
      struct rlimit limit = {data_limit, data_limit};
      if (::setrlimit(RLIMIT_DATA, &limit) != 0) ::_exit(125);
    });
  };
  ProgramResult reference = run_under(RLIM_INFINITY);
  ASSERT_EQ(reference.status, 0) << reference.output;
  const std::string converted = ReadFile(dir / "out.dic");
  if (run_under(64 << 10).status == 0) {
    GTEST_SKIP() << "RLIMIT_DATA does not hold the heap back on this system";
  }
  int failed = 0;
  rlim_t limit = 4096;
  for (;; limit += 4096) {
    ASSERT_LT(limit, 64u << 20) << "no run completed";
    ProgramResult run = run_under(limit);
    if ((run.status == -1 && run.output.empty()) || run.status == 127) continue;
    SCOPED_TRACE("limit " + std::to_string(limit >> 10) + " KiB, status " +
                 std::to_string(run.status) + ", output: " + run.output);
    if (run.status == 0) {
      EXPECT_EQ(run.output, reference.output);
      EXPECT_TRUE(ReadFile(dir / "out.dic") == converted);
      break;
    }
    ++failed;
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(EndsWith(run.output, "Not enough memory!\n"));
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"in.u8"}));
  }
  std::cout << "[ floor    ] DICCONV: Not enough memory under " << failed
            << " limits; complete from " << (limit >> 10) << " KiB\n";
  EXPECT_GT(failed, 0) << "the sweep met no memory failure";
}
#endif

INSTANTIATE_TEST_SUITE_P(Builders, MemoryLimitTest, ::testing::Values(kWordix, kHanzix),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dix::test
