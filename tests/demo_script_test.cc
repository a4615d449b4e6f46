// scripts/demo as a newcomer runs it, on the programs of this build: what it
// prints is text for a terminal, and it leaves nothing behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/test_support.h"

namespace dix::test {
namespace {

TEST(DemoScriptTest, PrintsOnlyTextAndRemovesItsDirectory) {
  ScratchDir temporary;
  const std::string wordix = WordixPath();
  const std::string bin = wordix.substr(0, wordix.rfind('/'));
  const std::string script = std::string(DIX_EXAMPLES) + "/../scripts/demo";
  ProgramResult run = RunProgram("/bin/bash", {script}, temporary.path(), [&] {
    ::setenv("DIX_DEMO_BIN", bin.c_str(), 1);
    ::setenv("TMPDIR", temporary.path().c_str(), 1);
  });
  EXPECT_EQ(run.status, 0) << run.output;
  // Index bytes on a terminal could be anything, control sequences too.
  for (size_t i = 0; i < run.output.size(); ++i) {
    const auto c = static_cast<unsigned char>(run.output[i]);
    ASSERT_TRUE(c == '\n' || c >= 0x20) << "byte " << i << " is 0x" << std::hex << int{c};
  }
  EXPECT_NE(run.output.find("WORDIX.DIC: OK\nHANZIX.DIC: OK\n"), std::string::npos) << run.output;
  EXPECT_TRUE(ListDir(temporary.path()).empty());
}

}  // namespace
}  // namespace dix::test
