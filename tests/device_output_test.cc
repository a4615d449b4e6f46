// Outputs that cannot seek and cannot be renamed over: /dev/stdout into a
// pipe, a FIFO, a terminal. The built programs write into them directly, in
// one pass, and a reader on the other end receives exactly the bytes of a
// regular-file build; the messages are those of that build too (on standard
// error when the output goes to standard output).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "tests/dictionary_generator.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

/// A run with its standard output and standard error apart.
struct SplitResult {
  int status = -1;
  std::string out;
  std::string err;
};

SplitResult RunSplit(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) ADD_FAILURE() << "pipe";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  SplitResult result;
  struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  while (open_fds > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[65536];
      ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

/// Reads `fd` until it ends, or, with `expected` bytes in, until nothing
/// more comes for a moment (a terminal never ends while it is open).
std::string ReadAll(int fd, size_t expected) {
  std::string got;
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    int ready = ::poll(&p, 1, got.size() >= expected ? 300 : 20000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char chunk[65536];
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(chunk, static_cast<size_t>(n));
  }
  return got;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct Program {
  const char* name;
  const char* path;
};

/// A dictionary in which one keyword (china) and one hanzi in second place
/// stand in 2000 lines: their lists pass the store's 4000 bytes and are
/// spilled, and the join puts 6000 bytes together.
std::string SpillingDictionary() {
  std::string text = "# spills\n# without a memory limit\n";
  for (int i = 0; i < 2000; ++i) {
    text += Hanzi(100 + i % 50) + Hanzi(7) + " [x] /china/" + GeneratedWord(i) + "/\n";
  }
  return text;
}

struct Case {
  Program program;
  bool spills;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.program.name << (c.spills ? " joined" : " direct");
}

class DeviceOutputTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "d.dic", GetParam().spills
                                  ? SpillingDictionary()
                                  : ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC"));
    SplitResult run = RunSplit(GetParam().program.path, {"d.dic", "ref.idx"}, dir_.path());
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_EQ(run.err, "");
    ASSERT_EQ(run.out.find("Now joining") != std::string::npos, GetParam().spills);
    reference_ = ReadFile(dir_ / "ref.idx");
    messages_ = run.out;
  }

  /// What the reference run printed, had it been told `path`.
  std::string MessagesFor(const std::string& path) const {
    return Replaced(messages_, "ref.idx", path);
  }

  /// Runs the program writing to `path` while `reader` takes what comes out
  /// of the other end; expects the reference's bytes and messages.
  void ExpectWrittenThrough(const std::string& path, const std::function<std::string()>& reader) {
    auto received = std::async(std::launch::async, reader);
    SplitResult run = RunSplit(GetParam().program.path, {"d.dic", path}, dir_.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, MessagesFor(path));
    EXPECT_EQ(run.err, "");
    const std::string got = received.get();
    EXPECT_TRUE(got == reference_) << got.size() << " bytes, wanted " << reference_.size();
    EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"d.dic", path, "ref.idx"}));
  }

  ScratchDir dir_;
  std::string reference_;
  std::string messages_;
};

TEST_P(DeviceOutputTest, StandardOutputIntoAPipe) {
  // The index takes standard output; the messages move to standard error.
  SplitResult run = RunSplit(GetParam().program.path, {"d.dic", "/dev/stdout"}, dir_.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out == reference_) << run.out.size() << " bytes, wanted " << reference_.size();
  EXPECT_EQ(run.err, MessagesFor("/dev/stdout"));
  EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"d.dic", "ref.idx"}));
}

TEST_P(DeviceOutputTest, FifoWithAReader) {
  ASSERT_EQ(::mkfifo((dir_ / "out.fifo").c_str(), 0600), 0);
  const std::string fifo = dir_ / "out.fifo";
  ExpectWrittenThrough("out.fifo", [fifo] {
    int fd = ::open(fifo.c_str(), O_RDONLY);
    if (fd < 0) return std::string("cannot open the FIFO");
    std::string got = ReadAll(fd, ~size_t{0});
    ::close(fd);
    return got;
  });
}

TEST_P(DeviceOutputTest, TerminalDevice) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  // Held open, and raw, so that the bytes pass unchanged and the master
  // stays readable after the program closes its end.
  int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  struct termios raw;
  ASSERT_EQ(::tcgetattr(slave, &raw), 0);
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
  const size_t expected = reference_.size();
  auto received =
      std::async(std::launch::async, [master, expected] { return ReadAll(master, expected); });
  SplitResult run = RunSplit(GetParam().program.path, {"d.dic", terminal}, dir_.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, MessagesFor(terminal));
  const std::string got = received.get();
  EXPECT_TRUE(got == reference_) << got.size() << " bytes, wanted " << expected;
  EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"d.dic", "ref.idx"}));
  ::close(slave);
  ::close(master);
}

INSTANTIATE_TEST_SUITE_P(Builders, DeviceOutputTest,
                         ::testing::Values(Case{{"WORDIX", DIX_WORDIX_PATH}, false},
                                           Case{{"WORDIX", DIX_WORDIX_PATH}, true},
                                           Case{{"HANZIX", DIX_HANZIX_PATH}, false},
                                           Case{{"HANZIX", DIX_HANZIX_PATH}, true}),
                         [](const auto& info) {
                           return std::string(info.param.program.name) +
                                  (info.param.spills ? "_Joined" : "_Direct");
                         });

#ifdef DIX_DICCONV_PATH
TEST(DicconvDeviceOutputTest, StandardOutputIntoAPipe) {
  ScratchDir dir;
  WriteFile(dir / "in.u8", ReadFile(std::string(DIX_FIXTURES) + "/dicconv/sample.u8"));
  SplitResult file = RunSplit(DIX_DICCONV_PATH, {"in.u8", "ref.dic"}, dir.path());
  ASSERT_EQ(file.status, 0) << file.out;
  SplitResult pipe = RunSplit(DIX_DICCONV_PATH, {"in.u8", "/dev/stdout"}, dir.path());
  EXPECT_EQ(pipe.status, 0) << pipe.err;
  EXPECT_TRUE(pipe.out == ReadFile(dir / "ref.dic"));
  EXPECT_EQ(pipe.err,
            Replaced(Replaced(file.out, "ref.dic", "/dev/stdout"), "ref.dic", "/dev/stdout"));
}
#endif

}  // namespace
}  // namespace dix::test
