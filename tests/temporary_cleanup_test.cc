// What a failed run leaves of its temporary files: nothing, for they would
// only fill the disk, unless one of them could not be read back, when they
// are what to look at. (A run ended by a signal leaves them too; see
// interrupt_test.cc.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/spill_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

class TemporaryCleanupTest : public ::testing::TestWithParam<Builder> {
 protected:
  TemporaryCleanupTest() : chdir_(dir_.path()) {}
  ScratchDir dir_;
  ScopedChdir chdir_;
};

// Six lines that each offer one item to the same list (dog; 猫 after 狗):
// with room for a single item, every line after the first spills.
std::string SixLines() {
  std::string text = "# test dictionary\n# two lines that are never entries\n";
  for (int i = 0; i < 6; ++i) text += "\xB9\xB7\xC3\xA8 [gou3 mao1] /dog/\n";
  return text;
}

TEST_P(TemporaryCleanupTest, AFailedRunLeavesThemOnlyWhenOneCannotBeReadBack) {
  const Builder& b = GetParam();
  struct Case {
    const char* name;
    FaultyFileSystem::Op op;
    long call;
    bool kept;
  } cases[] = {
      // The third create: the lock makes file 000, the spills 000 and 001.
      {"a temporary file that cannot be made", FaultyFileSystem::kCreate, 3, false},
      {"a full disk while a spill writes", FaultyFileSystem::kWrite, 3, false},
      {"the index cannot be put in place", FaultyFileSystem::kRename, 1, false},
      {"a temporary file that cannot be reopened", FaultyFileSystem::kOpen, 3, true},
      {"a temporary file that cannot be read in the join", FaultyFileSystem::kRead, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearAllButDictionary(dir_.path());
    WriteFile(kDictionary, SixLines());
    FaultyFileSystem fs;
    fs.FailAt(c.op, c.call, true);
    ProgramResult run = RunWithBudget(b, 3, fs);
    ASSERT_EQ(run.status, 1) << run.output;
    ASSERT_NE(run.output.find("Writing to temporary file: " + TemporaryName(b, 1)),
              std::string::npos)
        << run.output;
    std::vector<std::string> left;
    for (const std::string& name : ListDir(dir_.path())) {
      if (IsTemporaryName(b, name)) left.push_back(name);
    }
    if (c.kept) {
      EXPECT_FALSE(left.empty()) << run.output;
    } else {
      EXPECT_EQ(left, std::vector<std::string>{}) << run.output;
    }
    EXPECT_FALSE(Exists(kIndex));
  }
}

INSTANTIATE_TEST_SUITE_P(Builders, TemporaryCleanupTest, ::testing::Values(kWordix, kHanzix),
                         [](const auto& info) { return std::string(info.param.name); });

// The run of the report: a UTF-8 dictionary given to HANZIX puts most lines
// on a few slots, spills, and ends in the join with a list too long; it says
// what it was given and leaves nothing behind.
TEST(TemporaryCleanupEndToEndTest, HanzixOnAUtf8DictionaryWarnsAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  std::string text = "# CC-CEDICT\n# in UTF-8\n";
  // 狗 begins no GB2312 text in UTF-8 (E7 8B); the bytes B8 AD of 中 make
  // a slot that every line offers to.
  for (int i = 0; i < 3000; ++i) text += "狗中中 狗中中 [gou3 zhong1 zhong1] /x/\n";
  WriteFile(dir / "u8.dic", text);
  ProgramResult run = RunProgram(HanzixPath(), {"u8.dic", "u8.idx"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("HANZIX: WARNING: u8.dic does not look like GB2312"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Internal buffer overflow at QWM"), std::string::npos) << run.output;
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"u8.dic"});
}

}  // namespace
}  // namespace dix::test
