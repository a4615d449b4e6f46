// Every program given an input that is no regular file: a directory, a FIFO
// that a writer holds open, a device that never ends. Each refuses it at
// once, with its own message and status, and leaves its output alone: none
// waits on the FIFO or reads the device for ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

#if defined(DIX_LOOKIX_PATH) && defined(DIX_DICCONV_PATH) && defined(DIX_LOOKIXD_PATH)

namespace dix::test {
namespace {

/// `text` with every "@" replaced by `name`.
std::string Put(const std::string& text, const std::string& name) {
  std::string out;
  for (char c : text) {
    if (c == '@') {
      out += name;
    } else {
      out += c;
    }
  }
  return out;
}

TEST(InputRefusalTest, NoProgramTakesAnInputThatIsNoRegularFile) {
  ScratchDir dir;
  WriteFile(dir / "NUVRA.DIC", ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC"));
  ASSERT_EQ(RunProgram(WordixPath(), {}, dir.path()).status, 0);
  ASSERT_EQ(RunProgram(HanzixPath(), {}, dir.path()).status, 0);
  WriteFile(dir / "out.dic", "old");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  // Held open for writing (and never written) while the programs run: a
  // reader of it would wait for ever.
  const int writer = ::open((dir / "pipe").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::vector<std::string> inputs = {"folder", "pipe", "/dev/zero"};

  const std::string not_regular = "File @ is not a regular file\n";
  const struct {
    const char* program;
    std::vector<std::string> args;  ///< "@" for the input
    int status;
    std::string output;
  } runs[] = {
      {WordixPath(), {"@", "out.dic"}, 1, "WORDIX: " + not_regular},
      {HanzixPath(), {"@", "out.dic"}, 1, "HANZIX: " + not_regular},
      {DicconvPath(),
       {"@", "out.dic"},
       1,
       "DICCONV: Converting @ to out.dic ...\nDICCONV: " + not_regular},
      {LookixPath(), {"check", "@", "WORDIX.DIC", "-"}, 2, "LOOKIX: " + not_regular},
      {LookixPath(), {"check", "NUVRA.DIC", "@", "-"}, 2, "LOOKIX: " + not_regular},
      {LookixPath(), {"dump", "@"}, 2, "LOOKIX: " + not_regular},
      {LookixPath(), {"word", "dog", "@", "WORDIX.DIC"}, 2, "LOOKIX: " + not_regular},
      {LookixPath(), {"hanzi", "大", "NUVRA.DIC", "@"}, 2, "LOOKIX: " + not_regular},
      {DIX_LOOKIXD_PATH,
       {"--listen", "127.0.0.1:0", "@", "WORDIX.DIC", "-"},
       1,
       "LOOKIXD: " + not_regular},
      {DIX_LOOKIXD_PATH,
       {"--listen", "127.0.0.1:0", "NUVRA.DIC", "-", "@"},
       1,
       "LOOKIXD: " + not_regular},
      // Without an index nothing is read from the dictionary, but it is
      // checked all the same.
      {DIX_LOOKIXD_PATH, {"--listen", "127.0.0.1:0", "@", "-", "-"}, 1, "LOOKIXD: " + not_regular},
  };
  for (const std::string& input : inputs) {
    for (const auto& run : runs) {
      std::vector<std::string> args;
      for (const std::string& a : run.args) args.push_back(Put(a, input));
      SCOPED_TRACE(std::string(run.program) + " " + args[0] + " " + args[1] + " on " + input);
      // A run that waits or reads without end is stopped, and fails here.
      const ProgramResult r = RunProgram(run.program, args, dir.path(), [] { ::alarm(30); });
      EXPECT_EQ(r.status, run.status);
      EXPECT_EQ(r.output, Put(run.output, input));
      EXPECT_EQ(ReadFile(dir / "out.dic"), "old");
    }
  }
  ::close(writer);
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"HANZIX.DIC", "NUVRA.DIC", "WORDIX.DIC",
                                                           "folder", "out.dic", "pipe"}));
}

}  // namespace
}  // namespace dix::test

#endif
