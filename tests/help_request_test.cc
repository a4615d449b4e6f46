// -h, --help and --version alone on the command line answer and exit 0;
// every other command line keeps its old meaning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/version.h"
#include "tests/spill_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

// Runs a builder as a separate program in a new scratch directory and judges it by exit status,
// output and the files it leaves. The parameterized tests run once for kWordix and once for
// kHanzix; a further test puts the version and help options to the two lookup tools when both of
// their paths are defined.
class HelpRequestTest : public ::testing::TestWithParam<Builder> {};

TEST_P(HelpRequestTest, AloneTheyAnswerAndWriteNothing) {
  const Builder& b = GetParam();
  for (const char* argument : {"-h", "--help", "--version"}) {
    SCOPED_TRACE(argument);
    ScratchDir dir;
    ProgramResult run = RunProgram(b.path, {argument}, dir.path());
    EXPECT_EQ(run.status, 0);
    if (std::string(argument) == "--version") {
      EXPECT_EQ(run.output, std::string(b.name) + " " + kVersion + "\n");
    } else {
      EXPECT_EQ(run.output.rfind("Usage: " + std::string(b.name) + " [dictionary [index [", 0), 0u)
          << run.output;
      EXPECT_TRUE(EndsWith(run.output, "\n"));
    }
    // A normal run with one argument writes an index under the builder's own name, so an empty
    // directory shows that the option ended the run before that.
    EXPECT_TRUE(ListDir(dir.path()).empty());
  }
}

TEST_P(HelpRequestTest, AnywhereElseTheyAreFileNames) {
  const Builder& b = GetParam();
  const std::string bytes = ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC");
  ScratchDir dir;
  WriteFile(dir / "--help", bytes);
  WriteFile(dir / "NUVRA.DIC", bytes);

  // The reference: the sample indexed under a plain name.
  ASSERT_EQ(RunProgram(b.path, {"NUVRA.DIC", "plain.idx"}, dir.path()).status, 0);
  const std::string index = ReadFile(dir / "plain.idx");

  // The "./" makes the argument differ from the option while still reaching the file called
  // --help. With no index named, the output goes to the builder's name plus ".DIC".
  ProgramResult named = RunProgram(b.path, {"./--help"}, dir.path());
  EXPECT_EQ(named.status, 0) << named.output;
  EXPECT_EQ(ReadFile(dir / (std::string(b.name) + ".DIC")), index);

  ProgramResult as_index = RunProgram(b.path, {"NUVRA.DIC", "--version"}, dir.path());
  EXPECT_EQ(as_index.status, 0) << as_index.output;
  EXPECT_EQ(ReadFile(dir / "--version"), index);

  // No file exists under these first arguments, so treating them as dictionary names must fail on
  // opening. "-h" is followed by a second argument here, and "--HELP" relies on file names being
  // case-sensitive, since "--help" does exist.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-h", "x.idx"}, {"--HELP"}, {"-help"}}) {
    ProgramResult run = RunProgram(b.path, args, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, std::string(b.name) + ": Can't open file " + args[0] + " for reading\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Builders, HelpRequestTest, ::testing::Values(kWordix, kHanzix),
                         [](const auto& info) { return std::string(info.param.name); });

#if defined(DIX_LOOKIX_PATH) && defined(DIX_LOOKIXD_PATH)
TEST(ToolVersionTest, TheLookupToolsTellTheirVersionAndSaySoInTheirHelp) {
  const struct {
    const char* name;
    const char* path;
  } tools[] = {{"LOOKIX", DIX_LOOKIX_PATH}, {"LOOKIXD", DIX_LOOKIXD_PATH}};
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool.name);
    ScratchDir dir;
    ProgramResult version = RunProgram(tool.path, {"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string(tool.name) + " " + kVersion + "\n");
    ProgramResult help = RunProgram(tool.path, {"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--version"), std::string::npos) << help.output;
    EXPECT_TRUE(ListDir(dir.path()).empty());
  }
}
#endif

}  // namespace
}  // namespace dix::test
