// The lock that keeps two runs in one directory off each other's temporary
// files, staged behind the file-system seam: another run holding it, a lock
// won on a file that lost its name meanwhile, a lock that cannot be had.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/dictionary_generator.h"
#include "tests/spill_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

enum class Step { kBusy, kFailed, kUnnamed };

// What a lock is on once the run that held it has deleted the file: a file
// that is no longer the one at the name.
class UnnamedLock : public FileLock {
 public:
  FileInfo Info() override { return RealFileSystem().Stat(kDictionary); }
};

// The real lock, telling while it is held.
class TrackedLock : public FileLock {
 public:
  TrackedLock(std::unique_ptr<FileLock> real, bool* held) : real_(std::move(real)), held_(held) {
    *held_ = true;
  }
  ~TrackedLock() override { *held_ = false; }
  FileInfo Info() override { return real_->Info(); }

 private:
  std::unique_ptr<FileLock> real_;
  bool* held_;
};

// Answers the first calls of Lock from a script, later ones with the real
// lock; notes for every delete whether the lock was held.
class StagedLockFileSystem : public PassThroughFileSystem {
 public:
  explicit StagedLockFileSystem(std::vector<Step> script) : script_(std::move(script)) {}

  LockResult Lock(const std::string& path, bool wait, std::unique_ptr<FileLock>* lock) override {
    waits.push_back(wait);
    if (waits.size() <= script_.size()) {
      switch (script_[waits.size() - 1]) {
        case Step::kBusy:
          return LockResult::kBusy;
        case Step::kFailed:
          return LockResult::kFailed;
        case Step::kUnnamed:
          *lock = std::make_unique<UnnamedLock>();
          return LockResult::kLocked;
      }
    }
    std::unique_ptr<FileLock> real;
    LockResult result = PassThroughFileSystem::Lock(path, wait, &real);
    if (result == LockResult::kLocked)
      *lock = std::make_unique<TrackedLock>(std::move(real), &held);
    return result;
  }

  bool Remove(const std::string& path) override {
    removed_while_held.push_back(held);
    return PassThroughFileSystem::Remove(path);
  }

  std::vector<bool> waits;  ///< the `wait` of every call of Lock
  bool held = false;
  std::vector<bool> removed_while_held;

 private:
  std::vector<Step> script_;
};

constexpr size_t kBudget = 600;

std::string WaitLine(const Builder& b) {
  return std::string(b.name) + ": Waiting for another run in this directory to finish with " +
         TemporaryName(b, 0) + " ...\n";
}

class TemporaryLockTest : public ::testing::TestWithParam<Builder> {
 protected:
  void SetUp() override {
    DictionaryShape shape;
    shape.entries = 300;
    shape.vocabulary = 300;
    shape.hanzi_pool = 300;
    WriteFile(kDictionary, GenerateDictionary(shape));
    ProgramResult run = RunWithBudget(GetParam(), kBudget);
    ASSERT_EQ(run.status, 0);
    spills_ = Count(run.output, "\nWriting to temporary file: ");
    ASSERT_GE(spills_, 3);
    reference_ = ReadFile(kIndex);
    ClearAllButDictionary(dir_.path());
  }

  ScratchDir dir_;
  ScopedChdir chdir_{dir_.path()};
  int spills_ = 0;
  std::string reference_;
};

TEST_P(TemporaryLockTest, WaitsSayingSoOnceAndRetriesALockOnAnUnnamedFile) {
  const Builder& b = GetParam();
  struct Case {
    std::vector<Step> script;
    std::vector<bool> waits;
    int wait_lines;
  };
  const std::vector<Case> cases = {
      {{}, {false}, 0},
      {{Step::kBusy}, {false, true}, 1},
      {{Step::kUnnamed}, {false, false}, 0},
      {{Step::kBusy, Step::kUnnamed, Step::kBusy}, {false, true, false, true}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.waits));
    StagedLockFileSystem fs(c.script);
    WriteFile(kIndex, "previous index");
    ProgramResult run = RunWithBudget(b, kBudget, fs);
    EXPECT_EQ(run.status, 0) << run.output.substr(run.output.size() - 100);
    EXPECT_EQ(fs.waits, c.waits);
    EXPECT_EQ(Count(run.output, WaitLine(b)), c.wait_lines);
    // The wait comes as the first spill starts, before its file is written.
    if (c.wait_lines > 0) {
      EXPECT_NE(run.output.find("\nWriting to temporary file: " + TemporaryName(b, 0) + "\n" +
                                WaitLine(b) + "0\r"),
                std::string::npos);
    }
    EXPECT_TRUE(ReadFile(kIndex) == reference_);
    EXPECT_EQ(fs.removed_while_held, std::vector<bool>(static_cast<size_t>(spills_), true));
    EXPECT_FALSE(fs.held);
    EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{kDictionary, kIndex}));
  }
}

TEST_P(TemporaryLockTest, ALockThatCannotBeHadEndsTheRun) {
  const Builder& b = GetParam();
  for (const std::vector<Step>& script :
       std::vector<std::vector<Step>>{{Step::kFailed}, {Step::kBusy, Step::kFailed}}) {
    StagedLockFileSystem fs(script);
    WriteFile(kIndex, "previous index");
    ProgramResult run = RunWithBudget(b, kBudget, fs);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(EndsWith(run.output, "\nWriting to temporary file: " + TemporaryName(b, 0) + "\n" +
                                         (script.size() > 1 ? WaitLine(b) : "") +
                                         "Can't open file for writing: " + TemporaryName(b, 0) +
                                         "\n"))
        << run.output.substr(run.output.size() - 200);
    EXPECT_EQ(ReadFile(kIndex), "previous index");
    ClearAllButDictionary(dir_.path());
  }
}

TEST_P(TemporaryLockTest, AFifoOfTheFirstNameEndsTheRunInsteadOfHoldingIt) {
  // Opened to write, a FIFO would wait for a reader, maybe for ever.
  const Builder& b = GetParam();
  ASSERT_EQ(::mkfifo(TemporaryName(b, 0).c_str(), 0644), 0);
  ProgramResult run = RunWithBudget(b, kBudget);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(EndsWith(run.output, "Can't open file for writing: " + TemporaryName(b, 0) + "\n"));
}

TEST_P(TemporaryLockTest, ARunThatNeverSpillsTakesNoLock) {
  StagedLockFileSystem fs({Step::kFailed});
  HeapAllocator heap;
  ProgramResult run = RunBuilder(GetParam(), heap, fs);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs.waits.empty());
  EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{kDictionary, kIndex}));
}

INSTANTIATE_TEST_SUITE_P(Builders, TemporaryLockTest, ::testing::Values(kWordix, kHanzix),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dix::test
