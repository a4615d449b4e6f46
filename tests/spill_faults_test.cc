// Disk faults during runs that spill: every failing write, close, seek, sync,
// read, open, create or rename ends the run with its message and status 1,
// and the index path keeps what it held before, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "builder/block_allocator.h"
#include "tests/budget_allocator.h"
#include "tests/dictionary_generator.h"
#include "tests/spill_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

constexpr char kPrevious[] = "previous index, kept when a run fails";

using Op = FaultyFileSystem::Op;

struct FaultCase {
  const Builder* builder;
  Op op;
  const char* what;
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c) {
  return os << c.builder->name << " " << c.what;
}

/// The messages a failure of `op` may end a run with.
std::set<std::string> MessagesFor(const Builder& b, Op op) {
  const std::string name = b.name;
  std::set<std::string> allowed;
  auto each_temporary = [&](const char* head) {
    for (int i = 0; i < 99; ++i) allowed.insert(head + TemporaryName(b, i) + "\n");
  };
  switch (op) {
    case FaultyFileSystem::kWrite:
    case FaultyFileSystem::kSeek:
    case FaultyFileSystem::kSync:
    case FaultyFileSystem::kClose:
    case FaultyFileSystem::kRename:
      allowed.insert("Writing Error or Disk Full!\n");
      break;
    case FaultyFileSystem::kRead:
      allowed.insert(name + ": Error reading file dict.dic\n");
      allowed.insert("Seek() Failed!\n");
      each_temporary("Can't read temporary file: ");
      break;
    case FaultyFileSystem::kOpen:
      allowed.insert(name + ": Can't open file dict.dic for reading\n");
      each_temporary("Can't open file for reading: ");
      break;
    case FaultyFileSystem::kCreate:
      allowed.insert(name + ": Can't open file out.idx for writing\n");
      each_temporary("Can't open file for writing: ");
      break;
    default:
      break;
  }
  return allowed;
}

class SpillFaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  SpillFaultTest() : chdir_(dir_.path()) {}

  /// Writes a small dictionary and finds a budget that makes it spill a few
  /// times; returns the index of a run without faults.
  std::string Prepare() {
    DictionaryShape shape;
    shape.entries = 60;
    shape.vocabulary = 40;
    shape.hanzi_pool = 40;
    WriteFile(kDictionary, GenerateDictionary(shape));
    BudgetAllocator measure(1 << 30);
    EXPECT_EQ(RunBuilder(*GetParam().builder, measure).status, 0);
    budget_ = measure.peak() / 4;
    return ReadFile(kIndex);
  }

  ScratchDir dir_;
  ScopedChdir chdir_;
  size_t budget_ = 0;
};

TEST_P(SpillFaultTest, EachFailingCallEndsTheRunAndKeepsThePreviousIndex) {
  const FaultCase& c = GetParam();
  const Builder& b = *c.builder;
  const std::string reference = Prepare();
  {
    FaultyFileSystem fs;
    ProgramResult clean = RunWithBudget(b, budget_, fs);
    ASSERT_EQ(clean.status, 0);
    ASSERT_TRUE(ReadFile(kIndex) == reference);
    int files = 0;
    for (size_t at = 0;
         (at = clean.output.find("\nWriting to temporary file: ", at)) != std::string::npos; ++at) {
      ++files;
    }
    ASSERT_GE(files, 3) << "the run should spill a few times";
  }
  const std::set<std::string> allowed = MessagesFor(b, c.op);
  bool temporary_read_failed = false;
  long n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 2000) << "the run never got through";
    ClearAllButDictionary(dir_.path());
    // Half the runs start with an index in place, half without one.
    const bool previous = n % 2 == 1;
    if (previous) WriteFile(kIndex, kPrevious);
    FaultyFileSystem fs;
    fs.FailAt(c.op, n);
    ProgramResult run = RunWithBudget(b, budget_, fs);
    SCOPED_TRACE("call " + std::to_string(n) + " fails; output ends: " +
                 run.output.substr(run.output.size() > 60 ? run.output.size() - 60 : 0));
    if (run.status == 0) break;
    ASSERT_EQ(run.status, 1);
    std::string message;
    for (const std::string& m : allowed) {
      if (EndsWith(run.output, m)) message = m;
    }
    EXPECT_FALSE(message.empty()) << "not a message for this fault";
    temporary_read_failed = temporary_read_failed || message == "Seek() Failed!\n" ||
                            message.rfind("Can't read temporary file: ", 0) == 0;
    if (previous) {
      EXPECT_EQ(ReadFile(kIndex), kPrevious);
    } else {
      EXPECT_FALSE(Exists(kIndex));
    }
    for (const std::string& name : ListDir(dir_.path())) {
      EXPECT_TRUE(name == kDictionary || name == kIndex || IsTemporaryName(b, name))
          << "left behind: " << name;
    }
  }
  // The call after the last one fails nothing: the run must then be whole.
  EXPECT_GT(n, 1) << "no call of this kind was made";
  EXPECT_TRUE(ReadFile(kIndex) == reference);
  EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{kDictionary, kIndex}));
  if (c.op == FaultyFileSystem::kRead) {
    EXPECT_TRUE(temporary_read_failed) << "no read of a temporary file failed";
  }
  if (c.op == FaultyFileSystem::kCreate || c.op == FaultyFileSystem::kOpen) {
    EXPECT_GE(n, 5) << "every temporary file is made and opened";
  }
}

std::vector<FaultCase> AllFaults() {
  std::vector<FaultCase> cases;
  for (const Builder* b : {&kWordix, &kHanzix}) {
    cases.push_back({b, FaultyFileSystem::kWrite, "write"});
    cases.push_back({b, FaultyFileSystem::kClose, "close"});
    cases.push_back({b, FaultyFileSystem::kSeek, "seek"});
    cases.push_back({b, FaultyFileSystem::kSync, "sync"});
    cases.push_back({b, FaultyFileSystem::kRead, "read"});
    cases.push_back({b, FaultyFileSystem::kOpen, "open"});
    cases.push_back({b, FaultyFileSystem::kCreate, "create"});
    cases.push_back({b, FaultyFileSystem::kRename, "rename"});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, SpillFaultTest, ::testing::ValuesIn(AllFaults()),
                         [](const auto& info) {
                           return std::string(info.param.builder->name) + "_" + info.param.what;
                         });

// --- Temporary files cut short behind the run's back ------------------------

/// The real file system; when the index is created (after the scan, before
/// the join) it cuts temporary file 000 to `size` bytes.
class TruncatingFileSystem : public PassThroughFileSystem {
 public:
  TruncatingFileSystem(std::string victim, off_t size) : victim_(std::move(victim)), size_(size) {}

  std::unique_ptr<WritableFile> CreateUnique(const std::string& prefix,
                                             std::optional<unsigned> mode,
                                             std::string* path) override {
    if (::truncate(victim_.c_str(), size_) != 0) ADD_FAILURE() << "cannot cut " << victim_;
    return RealFileSystem().CreateUnique(prefix, mode, path);
  }

 private:
  std::string victim_;
  off_t size_;
};

class ShortTemporaryFileTest : public ::testing::TestWithParam<const Builder*> {};

TEST_P(ShortTemporaryFileTest, ShortReadNamesTheFile) {
  const Builder& b = *GetParam();
  ScratchDir dir;
  ScopedChdir chdir(dir.path());
  DictionaryShape shape;
  shape.entries = 60;
  shape.vocabulary = 40;
  WriteFile(kDictionary, GenerateDictionary(shape));
  const off_t table = std::string(b.name) == "WORDIX" ? 40000 : 27080;
  // Cut inside the table, and just after it, inside the lists.
  for (off_t size : {off_t{10}, table + 1}) {
    SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
    ClearAllButDictionary(dir.path());
    WriteFile(kIndex, kPrevious);
    TruncatingFileSystem fs(TemporaryName(b, 0), size);
    ProgramResult run = RunWithBudget(b, 60, fs);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(EndsWith(run.output, "Can't read temporary file: " + TemporaryName(b, 0) + "\n"))
        << run.output.substr(run.output.size() - 80);
    EXPECT_EQ(ReadFile(kIndex), kPrevious);
  }
}

INSTANTIATE_TEST_SUITE_P(Builders, ShortTemporaryFileTest, ::testing::Values(&kWordix, &kHanzix),
                         [](const auto& info) { return std::string(info.param->name); });

// --- The shared offset table -------------------------------------------------

TEST(SpillPlaceholderTest, SpillStartsItsFileWithTheTableItHolds) {
  // The second spill's placeholder is the table of the first file, still in
  // memory. Its first write fails half-way, so the file keeps that prefix.
  ScratchDir dir;
  ScopedChdir chdir(dir.path());
  WriteFile(kDictionary,
            "\xB9\xB7 [gou3] /dog/\n"
            "\xC3\xA8 [mao1] /cat/\n"
            "\xC4\xF1 [niao3] /bird/\n");  // no room for bird: the first spill
  FaultyFileSystem fs;
  fs.FailAt(FaultyFileSystem::kWrite, 3);  // two writes for the first file
  ProgramResult run = RunWithBudget(kWordix, 6, fs);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(EndsWith(run.output, "Writing Error or Disk Full!\n"));
  const std::string first = ReadFile("WORDIX.000");
  const std::string second = ReadFile("WORDIX.001");
  ASSERT_EQ(first.size(), 40006u);
  ASSERT_GT(second.size(), 8u);
  ASSERT_LE(second.size(), 40000u);
  EXPECT_TRUE(second == first.substr(0, second.size()));
  EXPECT_EQ(Le32(second, 0), 40000u);
}

}  // namespace
}  // namespace dix::test
