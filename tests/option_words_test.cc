// A word that looks like an option and is none is refused, with the usage,
// before anything is written, by every program that takes files: WORDIX
// NUVRA.DIC -o wordix.idx must not write an index named "-o". What is no
// option (a lone "-", a negative number, ./-o) stays a name or a number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/arguments.h"
#include "base/format.h"
#include "base/messages.h"
#include "tests/test_support.h"

#ifdef DIX_DICCONV_PATH
#include "dicconv/dicconv_messages.h"
#endif
#ifdef DIX_LOOKIX_PATH
#include "lookix/lookix_messages.h"
#endif

namespace dix::test {
namespace {

TEST(LooksLikeOptionTest, DashAndMoreButNoNumber) {
  const struct {
    const char* word;
    bool option;
  } cases[] = {{"-o", true},           {"-v", true},   {"--", true},  {"--frob", true},
               {"-", false},           {"-3", false},  {"-0", false}, {"", false},
               {"./-o", false},        {"a-b", false}, {"o-", false}, {"-x3", true},
               {"\xE2\x80\x94", false}};
  for (const auto& c : cases) EXPECT_EQ(LooksLikeOption(c.word), c.option) << '"' << c.word << '"';
}

struct Program {
  const char* name;
  std::string path;
  const char* usage;
  int status;  // of a usage error
};

std::vector<Program> Programs() {
  std::vector<Program> programs = {{"WORDIX", WordixPath(), msg::kForwardUsage, 1},
                                   {"HANZIX", HanzixPath(), msg::kReverseUsage, 1}};
#ifdef DIX_DICCONV_PATH
  programs.push_back({"DICCONV", DicconvPath(), dicconv::msg::kUsage, 1});
#endif
#ifdef DIX_LOOKIX_PATH
  // LOOKIX keeps 1 for "not found": a usage error is its status 2.
  programs.push_back({"LOOKIX", LookixPath(), lookix::msg::kUsage, 2});
#endif
  return programs;
}

TEST(OptionWordsTest, EveryProgramRefusesThemBeforeWritingAnything) {
  const std::string bytes = ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC");
  // The command lines, with the word each must refuse; LOOKIX's start
  // with its command.
  const struct {
    std::vector<std::string> args;
    const char* refused;
  } lines[] = {
      {{"NUVRA.DIC", "-o", "out.idx"}, "-o"},         {{"-v"}, "-v"},
      {{"--verbose", "NUVRA.DIC"}, "--verbose"},      {{"NUVRA.DIC", "out.idx", "-x"}, "-x"},
      {{"NUVRA.DIC", "out.idx", "--HELP"}, "--HELP"},
  };
  for (const Program& p : Programs()) {
    for (const auto& line : lines) {
      std::vector<std::string> args = line.args;
      if (std::string(p.name) == "LOOKIX") args.insert(args.begin(), "check");
      SCOPED_TRACE(std::string(p.name) + " " + line.refused);
      ScratchDir dir;
      WriteFile(dir / "NUVRA.DIC", bytes);
      ProgramResult run = RunProgram(p.path, args, dir.path());
      EXPECT_EQ(run.status, p.status);
      EXPECT_EQ(run.output,
                Format(msg::kUnknownOption, p.name, line.refused, line.refused) + p.usage);
      EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"NUVRA.DIC"});
    }
  }
}

TEST(OptionWordsTest, NamesAndNumbersThatBeginWithADashStaySo) {
  const std::string bytes = ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC");
  ScratchDir dir;
  WriteFile(dir / "NUVRA.DIC", bytes);
  const struct {
    std::string path;
    std::vector<std::string> args;
    int status;
    std::string output;  // what the output starts with
    const char* written;
  } cases[] = {
      {WordixPath(), {"NUVRA.DIC", "./-o"}, 0, "WORDIX: Generating", "-o"},
      {HanzixPath(), {"NUVRA.DIC", "./-h"}, 0, "HANZIX: Generating", "-h"},
      // A word limit below 1 counts as 1.
      {WordixPath(),
       {"NUVRA.DIC", "w1.idx", "-3"},
       0,
       Format(msg::kForwardBanner, "WORDIX", "w1.idx", "NUVRA.DIC", 1),
       "w1.idx"},
      {WordixPath(), {"-"}, 1, "WORDIX: Can't open file - for reading\n", nullptr},
#ifdef DIX_DICCONV_PATH
      {DicconvPath(),
       {"-"},
       1,
       "DICCONV: Converting - to NUVRA.DIC ...\nDICCONV: Can't open file - for reading\n",
       nullptr},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    ProgramResult run = RunProgram(c.path, c.args, dir.path());
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(run.output.rfind(c.output, 0), 0u) << run.output;
    if (c.written) {
      EXPECT_TRUE(Exists(dir / c.written)) << c.written;
    }
  }
}

}  // namespace
}  // namespace dix::test
