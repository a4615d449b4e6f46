// Two runs of one builder in one directory, on two dictionaries that spill:
// the second waits for the first to be done with the temporary files, and
// both indexes come out as each run alone would write it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/child_process.h"
#include "tests/dictionary_generator.h"
#include "tests/spill_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

// Segment after segment of lines that share one word and one hanzi: each
// segment passes the 4000 bytes the store holds for one key, so every
// segment spills, yet no key gathers more than the join can assemble. Every
// line also has a word and a hanzi of its own choosing, by `seed`.
std::string SpillingDictionary(uint32_t seed) {
  constexpr int kSegments = 40;
  constexpr int kLinesPerSegment = 1400;
  std::string text = "# made up\n# for two runs at once\n";
  uint32_t state = seed;
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  for (int segment = 0; segment < kSegments; ++segment) {
    const int shared = static_cast<int>(seed) * 100 + segment;
    for (int line = 0; line < kLinesPerSegment; ++line) {
      text += Hanzi(3000 + static_cast<int>(next() >> 8) % 3000) + Hanzi(shared % 3000);
      text += " [x] /" + GeneratedWord(shared) + "/";
      text += GeneratedWord(10000 + static_cast<int>(next() >> 8) % 20000) + "/\n";
    }
  }
  return text;
}

const std::vector<std::string>& Dictionaries() {
  static const std::vector<std::string> made = {SpillingDictionary(1), SpillingDictionary(2)};
  return made;
}

// d0.dic, i1.idx, ...: built by appending, as g++ 12 at -O3 sees a false
// overlap in "literal" + std::string.
std::string FileName(char kind, int n, const char* extension) {
  std::string name(1, kind);
  name += std::to_string(n);
  name += extension;
  return name;
}

std::string WaitLine(const Builder& b) {
  return std::string(b.name) + ": Waiting for another run in this directory to finish with " +
         TemporaryName(b, 0) + " ...\n";
}

class ConcurrentRunsTest : public ::testing::TestWithParam<Builder> {
 protected:
  /// The index of dictionary `n` built alone, in a directory of its own.
  const std::string& Solo(int n) {
    const Builder& b = GetParam();
    std::string& index = solo_[b.name][n];
    if (!index.empty()) return index;
    ScratchDir dir;
    WriteFile(dir / "alone.dic", Dictionaries()[static_cast<size_t>(n)]);
    ProgramResult run = RunProgram(b.path, {"alone.dic", "alone.idx"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.output.substr(run.output.size() - 200);
    EXPECT_GE(Count(run.output, "\nWriting to temporary file: "), 2) << "the dictionary must spill";
    index = ReadFile(dir / "alone.idx");
    return index;
  }

  static std::map<std::string, std::map<int, std::string>> solo_;
};

std::map<std::string, std::map<int, std::string>> ConcurrentRunsTest::solo_;

TEST_P(ConcurrentRunsTest, ASecondRunWaitsForTheFirstBothWaysRound) {
  const Builder& b = GetParam();
  for (int first : {0, 1}) {
    const int second = 1 - first;
    SCOPED_TRACE("dictionary " + std::to_string(first) + " first");
    ScratchDir dir;
    for (int n : {0, 1}) WriteFile(dir / (FileName('d', n, ".dic")), Dictionaries()[n]);
    auto args = [](int n) {
      return std::vector<std::string>{FileName('d', n, ".dic"), FileName('i', n, ".idx")};
    };

    // The first run spills and holds the lock; it is stopped there, so
    // that the second surely meets it.
    ChildProcess one(b.path, args(first), dir.path());
    bool locked = false;
    for (int i = 0; i < 20000 && !locked; ++i) {
      one.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      locked = HoldsFileLock(one.pid(), dir / TemporaryName(b, 0));
    }
    ASSERT_TRUE(locked) << "the first run never took the lock";
    ASSERT_EQ(::kill(one.pid(), SIGSTOP), 0);
    ChildProcess two(b.path, args(second), dir.path());
    EXPECT_TRUE(two.ReadUntil(WaitLine(b))) << two.output();
    ASSERT_EQ(::kill(one.pid(), SIGCONT), 0);

    std::vector<ChildProcess::End> ends = ChildProcess::FinishAll({&one, &two});
    EXPECT_EQ(ends[0].status, 0) << one.output().substr(one.output().size() - 200);
    EXPECT_EQ(ends[1].status, 0) << two.output().substr(two.output().size() - 200);
    EXPECT_EQ(Count(one.output(), "Waiting for another run"), 0);
    EXPECT_EQ(Count(two.output(), "Waiting for another run"), 1);
    EXPECT_TRUE(ReadFile(dir / args(first)[1]) == Solo(first));
    EXPECT_TRUE(ReadFile(dir / args(second)[1]) == Solo(second));
    EXPECT_EQ(ListDir(dir.path()),
              (std::vector<std::string>{"d0.dic", "d1.dic", "i0.idx", "i1.idx"}));
  }
}

TEST_P(ConcurrentRunsTest, RunsStartedTogetherGiveTheIndexesOfRunsAlone) {
  const Builder& b = GetParam();
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchDir dir;
    std::vector<std::unique_ptr<ChildProcess>> runs;
    for (int n : {0, 1})
      WriteFile(dir / FileName('d', n, ".dic"), Dictionaries()[static_cast<size_t>(n)]);
    for (int n : {0, 1}) {
      runs.push_back(std::make_unique<ChildProcess>(
          b.path, std::vector<std::string>{FileName('d', n, ".dic"), FileName('i', n, ".idx")},
          dir.path()));
    }
    std::vector<ChildProcess::End> ends = ChildProcess::FinishAll({runs[0].get(), runs[1].get()});
    for (int n : {0, 1}) {
      EXPECT_EQ(ends[static_cast<size_t>(n)].status, 0);
      EXPECT_TRUE(ReadFile(dir / FileName('i', n, ".idx")) == Solo(n)) << "run " << n;
    }
    EXPECT_EQ(ListDir(dir.path()),
              (std::vector<std::string>{"d0.dic", "d1.dic", "i0.idx", "i1.idx"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Builders, ConcurrentRunsTest, ::testing::Values(kWordix, kHanzix),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dix::test
