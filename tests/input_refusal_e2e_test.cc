// Every program given an input that is no regular file: a directory, a FIFO
// that a writer holds open, a device that never ends; or one it may not
// read. Each refuses it at once, with its own message and status, and leaves
// its output alone: none waits on the FIFO or reads the device for ever.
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

/// `text` with "#" replaced by `refusal`, then every "@" by `name`.
std::string Put(const std::string& text, const std::string& refusal, const std::string& name) {
  const size_t at = text.find('#');
  return Put(at == std::string::npos ? text : text.substr(0, at) + refusal + text.substr(at + 1),
             name);
}

TEST(InputRefusalTest, NoProgramTakesAnInputThatIsNoRegularFile) {
  ScratchDir dir(Reach::kNobody);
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
  // Its bytes a dictionary's, but no one but root may read it; the programs
  // run as nobody when the test runs as root.
  WriteFile(dir / "locked", ReadFile(dir / "NUVRA.DIC"));
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
  const std::string not_regular = "File @ is not a regular file\n";
  const struct {
    std::string name;
    std::string refusal;
    bool locked;
  } inputs[] = {
      {"folder", not_regular, false},
      {"pipe", not_regular, false},
      {"/dev/zero", not_regular, false},
      {"locked", "Can't open file @ for reading\n", true},
  };
  const struct {
    const char* program;
    std::vector<std::string> args;  ///< "@" for the input
    int status;
    std::string output;
  } runs[] = {
      {WordixPath(), {"@", "out.dic"}, 1, "WORDIX: #"},
      {HanzixPath(), {"@", "out.dic"}, 1, "HANZIX: #"},
      {DicconvPath(), {"@", "out.dic"}, 1, "DICCONV: Converting @ to out.dic ...\nDICCONV: #"},
      {LookixPath(), {"check", "@", "WORDIX.DIC", "-"}, 2, "LOOKIX: #"},
      {LookixPath(), {"check", "NUVRA.DIC", "@", "-"}, 2, "LOOKIX: #"},
      {LookixPath(), {"dump", "@"}, 2, "LOOKIX: #"},
      {LookixPath(), {"word", "dog", "@", "WORDIX.DIC"}, 2, "LOOKIX: #"},
      {LookixPath(), {"hanzi", "大", "NUVRA.DIC", "@"}, 2, "LOOKIX: #"},
      {DIX_LOOKIXD_PATH, {"--listen", "127.0.0.1:0", "@", "WORDIX.DIC", "-"}, 1, "LOOKIXD: #"},
      {DIX_LOOKIXD_PATH, {"--listen", "127.0.0.1:0", "NUVRA.DIC", "-", "@"}, 1, "LOOKIXD: #"},
      // Without an index nothing is read from the dictionary, but it is
      // checked all the same.
      {DIX_LOOKIXD_PATH, {"--listen", "127.0.0.1:0", "@", "-", "-"}, 1, "LOOKIXD: #"},
  };
  for (const auto& input : inputs) {
    // (The last input: the others are run by then.)
    if (input.locked && !NobodyCanReach(dir.path())) GTEST_SKIP() << NobodySkipReason(dir.path());
    for (const auto& run : runs) {
      std::vector<std::string> args;
      for (const std::string& a : run.args) args.push_back(Put(a, input.name));
      SCOPED_TRACE(std::string(run.program) + " " + args[0] + " " + args[1] + " on " + input.name);
      // A run that waits or reads without end is stopped, and fails here.
      auto stop = [] { ::alarm(30); };
      const ProgramResult r = input.locked ? RunWithoutRoot(run.program, args, dir.path(), stop)
                                           : RunProgram(run.program, args, dir.path(), stop);
      EXPECT_EQ(r.status, run.status);
      EXPECT_EQ(r.output, Put(run.output, input.refusal, input.name));
      EXPECT_EQ(ReadFile(dir / "out.dic"), "old");
    }
  }
  ::close(writer);
  ::unlink((dir / "libdixread.so.1").c_str());  // beside the copies run as nobody
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"HANZIX.DIC", "NUVRA.DIC", "WORDIX.DIC",
                                                           "folder", "locked", "out.dic", "pipe"}));
}

}  // namespace
}  // namespace dix::test

#endif
