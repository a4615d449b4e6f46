// -h, --help and --version answer and exit 0, writing nothing; a file
// named like them is given with its directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/version.h"
#include "tests/spill_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

// The cases run once for each builder: b.path is the program started and b.name is the name its
// version and usage lines must carry, so one set of checks covers both.
class HelpRequestTest : public ::testing::TestWithParam<Builder> {};

TEST_P(HelpRequestTest, AloneTheyAnswerAndWriteNothing) {
  const Builder& b = GetParam();
  for (const char* argument : {"-h", "--help", "--version"}) {
    SCOPED_TRACE(argument);
    // Each argument gets an empty directory of its own, so the listing at the end shows only what
    // this one run left behind.
    ScratchDir dir;
    ProgramResult run = RunProgram(b.path, {argument}, dir.path());
    EXPECT_EQ(run.status, 0);
    if (std::string(argument) == "--version") {
      EXPECT_EQ(run.output, std::string(b.name) + " " + kVersion + "\n");
    } else {
      // rfind with position 0 can match only at the very start, so this is a prefix test; the
      // usage text after the index argument is left free.
      EXPECT_EQ(run.output.rfind("Usage: " + std::string(b.name) + " [dictionary [index [", 0), 0u)
          << run.output;
      EXPECT_TRUE(EndsWith(run.output, "\n"));
    }
    EXPECT_TRUE(ListDir(dir.path()).empty());
  }
}

// A real dictionary lies ready under the name two of the runs are given, so a run that overlooked
// the option could build an index and the listing would show it. The three runs share one
// directory, which must still hold just the dictionary after each.
TEST_P(HelpRequestTest, AnywhereTheyAnswerAndWriteNothing) {
  const Builder& b = GetParam();
  ScratchDir dir;
  WriteFile(dir / "NUVRA.DIC", ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC"));
  const std::string version = std::string(b.name) + " " + kVersion + "\n";
  const std::string usage = "Usage: " + std::string(b.name) + " [dictionary [index [";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"NUVRA.DIC", "--version"}, {"-h", "x.idx"}, {"NUVRA.DIC", "x.idx", "--help"}}) {
    SCOPED_TRACE(args.back());
    ProgramResult run = RunProgram(b.path, args, dir.path());
    EXPECT_EQ(run.status, 0);
    // The last argument picks the expected text. For {"-h", "x.idx"} that is "x.idx", which falls
    // to the usage branch, as -h needs.
    if (args.back() == "--version") {
      EXPECT_EQ(run.output, version);
    } else {
      EXPECT_EQ(run.output.rfind(usage, 0), 0u) << run.output;
    }
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"NUVRA.DIC"});
  }
}

TEST_P(HelpRequestTest, AFileNamedLikeAnOptionIsGivenWithItsDirectory) {
  const Builder& b = GetParam();
  const std::string bytes = ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC");
  ScratchDir dir;
  WriteFile(dir / "--help", bytes);
  WriteFile(dir / "NUVRA.DIC", bytes);

  // The reference: the sample indexed under a plain name.
  ASSERT_EQ(RunProgram(b.path, {"NUVRA.DIC", "plain.idx"}, dir.path()).status, 0);
  const std::string index = ReadFile(dir / "plain.idx");

  // With no index named, the output goes to the builder's name plus ".DIC". Both dictionaries hold
  // the same bytes, so this index must equal plain.idx byte for byte.
  ProgramResult named = RunProgram(b.path, {"./--help"}, dir.path());
  EXPECT_EQ(named.status, 0) << named.output;
  EXPECT_EQ(ReadFile(dir / (std::string(b.name) + ".DIC")), index);

  ProgramResult as_index = RunProgram(b.path, {"NUVRA.DIC", "./-o"}, dir.path());
  EXPECT_EQ(as_index.status, 0) << as_index.output;
  EXPECT_EQ(ReadFile(dir / "-o"), index);
}

// The builder's name becomes part of the test name, so it must be unique and made of characters
// GoogleTest accepts there.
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
    // Checked once after both runs, so neither --version nor --help may leave a file.
    EXPECT_TRUE(ListDir(dir.path()).empty());
  }
}
#endif

}  // namespace
}  // namespace dix::test
