// Output that does not reach its reader: a console remembers the first
// failed or short write, LOOKIX then ends with status 2 and the builders
// and DICCONV with status 1, each with a message, while the files they
// write stay complete. In-process through a console over a failing sink,
// and the built programs on /dev/full and under a file size limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "builder/block_allocator.h"
#include "hanzix/hanzix_run.h"
#include "tests/test_support.h"
#include "wordix/wordix_run.h"

#ifdef DIX_LOOKIX_PATH
#include "lookix/lookix_run.h"
#include "tests/lookix_test_helpers.h"
#endif
#ifdef DIX_DICCONV_PATH
#include "dicconv/dicconv_run.h"
#endif

namespace dix {
namespace {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

// Takes the first `room` bytes handed to it; a write past them stores what
// fits and fails as a full disk does. The close fails when asked to.
class LimitedSink : public WritableFile {
 public:
  explicit LimitedSink(size_t room, bool close_fails = false)
      : room_(room), close_fails_(close_fails) {}

  bool Write(const void* data, size_t n) override {
    ++writes_;
    const size_t take = std::min(n, room_);
    got_.append(static_cast<const char*>(data), take);
    room_ -= take;
    if (take == n) return true;
    errno = ENOSPC;
    return false;
  }
  bool Seek(uint64_t) override { return false; }
  bool Sync() override { return true; }
  bool Close() override {
    errno = EIO;
    return !close_fails_;
  }

  const std::string& got() const { return got_; }
  int writes() const { return writes_; }

 private:
  size_t room_;
  bool close_fails_;
  std::string got_;
  int writes_ = 0;
};

constexpr size_t kPlenty = size_t{1} << 30;

TEST(LostOutputTest, ConsoleRemembersTheFirstLossAndDropsWhatFollows) {
  struct Case {
    const char* name;
    size_t room;
    bool close_fails;
    bool lost;
    const char* reason;
  };
  const std::string text = "0123456789abcdefghij";
  for (const Case& c : {
           Case{"room for all", kPlenty, false, false, nullptr},
           Case{"room for nothing", 0, false, true, "No space left on device"},
           Case{"cut after 7 bytes", 7, false, true, "No space left on device"},
           Case{"room to the byte", 20, false, false, nullptr},
           Case{"a failed close", kPlenty, true, true, "Input/output error"},
       }) {
    SCOPED_TRACE(c.name);
    LimitedSink sink(c.room, c.close_fails);
    Console console(sink);
    console.Print("%s", text.substr(0, 10));
    console.Flush();
    console.Write(text.substr(10));
    console.Finish();
    EXPECT_EQ(console.lost(), c.lost);
    if (c.reason) {
      EXPECT_STREQ(console.lost_reason(), c.reason);
    }
    EXPECT_EQ(sink.got(), text.substr(0, std::min(c.room, text.size())));
    // Nothing more is tried once a write failed.
    const int writes = sink.writes();
    console.Print("more\n");
    console.Flush();
    EXPECT_EQ(sink.writes(), writes + (c.lost ? 0 : 1));
  }
}

TEST(LostOutputTest, ConsoleOnAFullDeviceIsLost) {
  if (!test::HaveFullDevice()) GTEST_SKIP() << "no /dev/full device here";
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    Console console(fd);
    console.Print("entry=%ld\n", 1L);
    console.Finish();
    EXPECT_TRUE(console.lost());
    EXPECT_STREQ(console.lost_reason(), "No space left on device");
  }
  // The descriptor stays the caller's.
  EXPECT_EQ(::close(fd), 0);
}

// The sample dictionary and its indexes, as the built builders write them.
class LostOutputRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir(test::Reach::kOwner);
    WriteFile(*dir_ / "NUVRA.DIC", ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC"));
    for (const char* program : {test::WordixPath(), test::HanzixPath()}) {
      ASSERT_EQ(test::RunProgram(program, {}, dir_->path()).status, 0);
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string At(const char* name) { return *dir_ / name; }
  static ScratchDir* dir_;
};

ScratchDir* LostOutputRunTest::dir_ = nullptr;

#ifdef DIX_LOOKIX_PATH
// Every command's output, whole, cut short, or lost at the close, is an
// I/O error of LOOKIX, never an answer.
TEST_F(LostOutputRunTest, LookixEndsWithStatusTwoWhenItsResultsAreLost) {
  const std::string dic = At("NUVRA.DIC");
  const std::string forward = At("WORDIX.DIC");
  const std::string reverse = At("HANZIX.DIC");
  const std::vector<std::vector<std::string>> commands = {
      {"word", "computer", dic, forward},
      {"hanzi", "\xB5\xE7", dic, reverse},  // 电
      {"--json", "hanzi", "\xB5\xE7", dic, reverse},
      {"pinyin", "dian", dic, reverse},
      {"check", dic, forward, reverse},
      {"dump", forward},
      {"--help"},
      {"--version"},
  };
  for (const std::vector<std::string>& command : commands) {
    std::vector<const char*> argv = {"LOOKIX"};
    for (const std::string& arg : command) argv.push_back(arg.c_str());
    SCOPED_TRACE(command[0] + " " + (command.size() > 1 ? command[1] : ""));
    // The whole output, to see what a cut loses.
    Console whole(-1);
    Console quiet(-1);
    ASSERT_EQ(lookix::RunLookix(static_cast<int>(argv.size()), argv.data(), RealFileSystem(),
                                lookix::Terminal{}, whole, quiet),
              0)
        << quiet.captured();
    const size_t size = whole.captured().size();
    for (auto [room, close_fails] :
         {std::pair{size_t{0}, false}, {size / 2, false}, {size - 1, false}, {kPlenty, true}}) {
      LimitedSink sink(room, close_fails);
      Console out(sink);
      Console err(-1);
      const int status = lookix::RunLookix(static_cast<int>(argv.size()), argv.data(),
                                           RealFileSystem(), lookix::Terminal{}, out, err);
      EXPECT_EQ(status, 2) << "room " << room;
      EXPECT_TRUE(test::EndsWith(
          err.captured(),
          "LOOKIX: Error writing standard output: " +
              std::string(close_fails ? "Input/output error\n" : "No space left on device\n")))
          << err.captured();
    }
  }
}
#endif

using BuilderMain = int (*)(int, const char* const*, FileSystem&, BlockAllocator&, Console&,
                            Console&);

// The builders' files are whole; a console output that did not come
// through still fails the run, so that a script sees it.
TEST_F(LostOutputRunTest, BuildersEndWithStatusOneAndACompleteIndex) {
  struct Case {
    const char* name;
    BuilderMain run;
    const char* built;  // the index the suite's build wrote
  };
  for (const Case& c :
       {Case{"WORDIX", RunWordix, "WORDIX.DIC"}, Case{"HANZIX", RunHanzix, "HANZIX.DIC"}}) {
    for (auto [room, close_fails] :
         {std::pair{size_t{0}, false}, {size_t{40}, false}, {kPlenty, true}}) {
      SCOPED_TRACE(std::string(c.name) + " room " + std::to_string(room));
      const std::string dic = At("NUVRA.DIC");
      const std::string index = At("again.idx");
      const char* argv[] = {c.name, dic.c_str(), index.c_str()};
      LimitedSink sink(room, close_fails);
      Console console(sink);
      Console errors(-1);
      HeapAllocator heap;
      EXPECT_EQ(c.run(3, argv, RealFileSystem(), heap, console, errors), 1);
      EXPECT_EQ(errors.captured(),
                std::string(c.name) + ": Error writing standard output: " +
                    (close_fails ? "Input/output error\n" : "No space left on device\n"));
      EXPECT_EQ(ReadFile(index), ReadFile(At(c.built)));
      ::unlink(index.c_str());
    }
  }
}

#ifdef DIX_DICCONV_PATH
TEST_F(LostOutputRunTest, DicconvEndsWithStatusOneAndACompleteDictionary) {
  const std::string input = std::string(DIX_FIXTURES) + "/dicconv/sample.u8";
  const std::string whole = At("whole.dic");
  const std::string again = At("again.dic");
  {
    const char* argv[] = {"DICCONV", input.c_str(), whole.c_str()};
    Console console(-1);
    ASSERT_EQ(dicconv::RunDicconv(3, argv, RealFileSystem(), console), 0) << console.captured();
  }
  const char* argv[] = {"DICCONV", input.c_str(), again.c_str()};
  LimitedSink sink(10);
  Console console(sink);
  Console errors(-1);
  EXPECT_EQ(dicconv::RunDicconv(3, argv, RealFileSystem(), console, errors), 1);
  EXPECT_EQ(errors.captured(), "DICCONV: Error writing standard output: No space left on device\n");
  EXPECT_EQ(ReadFile(again), ReadFile(whole));
}
#endif

// What a built program does with its standard output on /dev/full, or
// limited in size (a short write, then EFBIG): status, standard error.
struct Ended {
  int status;
  std::string err;
};

Ended RunWithStandardOutput(const std::string& program, const std::vector<std::string>& args,
                            const ScratchDir& dir, const std::string& out_path, long size_limit) {
  const std::string err_path = dir / "stderr.txt";
  test::ProgramResult r = test::RunProgram(program, args, dir.path(), [&] {
    ::setenv("LC_ALL", "C.UTF-8", 1);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(99);
    if (size_limit > 0) {
      // SIGXFSZ as a shell leaves it: the program itself must not be killed.
      ::signal(SIGXFSZ, SIG_DFL);
      struct rlimit limit = {static_cast<rlim_t>(size_limit), static_cast<rlim_t>(size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
  });
  return {r.status, ReadFile(err_path)};
}

TEST_F(LostOutputRunTest, BuiltProgramsOnAFullDeviceFail) {
  if (!test::HaveFullDevice()) GTEST_SKIP() << "no /dev/full device here";
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int status;
    std::string message;
    std::string written;  // a file the run writes, to compare with the suite's
    std::string expected;
  };
  std::vector<Case> cases = {
      {test::WordixPath(), {"NUVRA.DIC", "w.idx"}, 1, "WORDIX", "w.idx", "WORDIX.DIC"},
      {test::HanzixPath(), {"NUVRA.DIC", "h.idx"}, 1, "HANZIX", "h.idx", "HANZIX.DIC"},
  };
#ifdef DIX_DICCONV_PATH
  const std::string input = std::string(DIX_FIXTURES) + "/dicconv/sample.u8";
  ASSERT_EQ(test::RunProgram(test::DicconvPath(), {input, "converted.dic"}, dir_->path()).status,
            0);
  cases.push_back({test::DicconvPath(), {input, "d.dic"}, 1, "DICCONV", "d.dic", "converted.dic"});
#endif
#ifdef DIX_LOOKIX_PATH
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{"word", "computer"},
                                             {"--json", "hanzi", "\xE7\x94\xB5"},
                                             {"pinyin", "dian"},
                                             {"check"},
                                             {"dump", "WORDIX.DIC"},
                                             {"--help"},
                                             {"--version"}}) {
    cases.push_back({test::LookixPath(), args, 2, "LOOKIX", "", ""});
  }
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args[0]);
    Ended r = RunWithStandardOutput(c.program, c.args, *dir_, "/dev/full", 0);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(test::EndsWith(
        r.err, c.message + ": Error writing standard output: No space left on device\n"))
        << r.err;
    if (!c.written.empty()) {
      EXPECT_EQ(ReadFile(At(c.written.c_str())), ReadFile(At(c.expected.c_str())));
    }
  }
}

// An output file that passes a file size limit (ulimit -f) ends the run as
// a full disk does, with the status and message, and no file begun is left.
TEST_F(LostOutputRunTest, AFileSizeLimitEndsAWriteAsAFullDiskDoes) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string message;
  };
  std::vector<Case> cases = {
      {test::WordixPath(), {"NUVRA.DIC", "limited/w.idx"}, "Writing Error or Disk Full!\n"},
      {test::HanzixPath(), {"NUVRA.DIC", "limited/h.idx"}, "Writing Error or Disk Full!\n"},
  };
#ifdef DIX_DICCONV_PATH
  cases.push_back({test::DicconvPath(),
                   {std::string(DIX_FIXTURES) + "/dicconv/sample.u8", "limited/d.dic"},
                   "Writing Error or Disk Full!\n"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string limited = At("limited");
    ASSERT_TRUE(std::filesystem::create_directory(limited));
    // The messages go to a pipe, which has no size limit.
    test::ProgramResult r = test::RunProgram(c.program, c.args, dir_->path(), [] {
      ::signal(SIGXFSZ, SIG_DFL);
      struct rlimit limit = {256, 256};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(test::EndsWith(r.output, c.message)) << r.output;
    EXPECT_TRUE(std::filesystem::is_empty(limited));
    std::filesystem::remove_all(limited);
  }
}

#ifdef DIX_LOOKIX_PATH
TEST_F(LostOutputRunTest, LookixDumpCutShortByAFileSizeLimitFails) {
  const std::string out = At("dump.txt");
  Ended r = RunWithStandardOutput(test::LookixPath(), {"dump", "WORDIX.DIC"}, *dir_, out, 65536);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "LOOKIX: Error writing standard output: File too large\n");
  EXPECT_EQ(ReadFile(out).size(), 65536u);
}
#endif

}  // namespace
}  // namespace dix
