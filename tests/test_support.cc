/*
 * Carries out the helpers the tests share: directories that clean up after themselves, file and
 * byte access, runs of the programs as processes or in-process, and a file system with planned
 * faults. Runs without root's rights copy the program into the test's directory, drop to user
 * nobody in the forked child and then go through the ordinary process run. The faulty file system
 * wraps each file it opens, and the wrappers report back to its counters, so one count runs across
 * all files and the file system must outlive the files it handed out.
 */
#include "tests/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/console.h"
#include "builder/block_allocator.h"
#include "builder/builder_values.h"
#include "reader/dixread.h"
#include "tests/child_process.h"
#include "wordix/wordix_run.h"

#ifdef DIX_LOOKIX_PATH
#include "base/format.h"
#include "lookix/lookix_messages.h"
#endif

namespace dix::test {

// Tries the access in a forked child, because a process that has given up root cannot take it
// back. A failed fork, a failed change of user and a refused directory all come out as false.
bool NobodyCanReach(const std::string& dir) {
  if (::geteuid() != 0) return true;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // Groups and group id go before the user id: once setuid has dropped root, the other two calls
    // would be refused.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(::access(dir.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string NobodySkipReason(const std::string& dir) {
  return "runs a program as user nobody, who cannot reach " + dir +
         " (neither TMPDIR nor /tmp is open to others)";
}

ScratchDir::ScratchDir(Reach reach) {
  const char* variable = std::getenv("TMPDIR");
  std::string base = variable && *variable ? variable : "/tmp";
  // Leaves the chosen base only when nobody is shut out of it and /tmp is open. If both are closed
  // the base stays, and nothing is reported here.
  if (reach == Reach::kNobody && !NobodyCanReach(base) && NobodyCanReach("/tmp")) base = "/tmp";
  std::string pattern = base + "/dix-test-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
  // terminating zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
  // mkdtemp opens it to its owner only.
  if (reach == Reach::kNobody) ::chmod(path_.c_str(), 0755);
}

ScratchDir::~ScratchDir() {
  // With an error code remove_all reports failure instead of throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedChdir::ScopedChdir(const std::string& dir) {
  // Given a null buffer, getcwd allocates one of the right size, which free must release. When the
  // directory cannot be told, "/" stands in.
  char* old = ::getcwd(nullptr, 0);
  old_ = old ? old : "/";
  std::free(old);
  if (::chdir(dir.c_str()) != 0) throw std::runtime_error("chdir failed: " + dir);
}

ScopedChdir::~ScopedChdir() {
  // A destructor cannot throw, and going on would run later tests in the wrong directory, so the
  // process ends here.
  if (::chdir(old_.c_str()) != 0) std::abort();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  // For an empty file this sets the fail bit of `bytes`, which is harmless: str() still gives the
  // empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Gb2312(const std::string& utf8) {
  // GB2312 text is never longer than its UTF-8 form: ASCII takes one byte in both, a hanzi two
  // instead of three. The resize below cuts the rest off.
  std::string out(utf8.size() + 1, '\0');
  size_t written = 0;
  EXPECT_EQ(dix_to_gb2312(utf8.data(), utf8.size(), out.data(), out.size(), &written), DIX_OK)
      << utf8;
  out.resize(written);
  return out;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no particular order; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first, since the unsigned subtraction would wrap for a text shorter than
  // `end`.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search goes on one byte after each find, not after its end: "aa" is counted twice in
  // "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, const std::function<void()>& before_exec) {
  ChildProcess child(program, args, dir, 0, before_exec);
  ChildProcess::End end = child.Finish();
  return {end.status, child.output()};
}

ProgramResult RunWordixInProcess(const std::vector<std::string>& args, FileSystem& fs) {
  std::vector<const char*> argv = {"WORDIX"};
  // The pointers refer to the strings in `args`, which outlive the run.
  for (const std::string& a : args) argv.push_back(a.c_str());
  Console console(-1);
  HeapAllocator heap;
  int status = RunWordix(static_cast<int>(argv.size()), argv.data(), fs, heap, console);
  return {status, console.captured()};
}

// The index opens with a table of 4-byte positions, and a list runs from its key's entry to the
// next key's. For key 5 these are the entries at bytes 20 and 24; if they differ by 6, the list
// holds two 3-byte offsets, and if they are equal it is empty. The entry after `key` must
// therefore exist.
std::vector<uint32_t> ForwardList(const std::string& index, int key) {
  const uint32_t from = Le32(index, 4 * static_cast<size_t>(key)) - kOffsetBias;
  const uint32_t to = Le32(index, 4 * static_cast<size_t>(key) + 4) - kOffsetBias;
  std::vector<uint32_t> offsets;
  for (uint32_t at = from; at < to; at += 3) offsets.push_back(Le24(index, at));
  return offsets;
}

std::string WithoutWarnings(const std::string& output, const std::string& dictionary) {
  const std::string prefix = dictionary + ": WARNING: ";
  std::string kept;
  for (size_t at = 0; at < output.size();) {
    size_t end = output.find('\n', at);
    // The line's newline belongs to it, so kept lines join up unchanged; a last line without one
    // runs to the end of the output.
    end = end == std::string::npos ? output.size() : end + 1;
    if (output.compare(at, prefix.size(), prefix) != 0) kept += output.substr(at, end - at);
    at = end;
  }
  return kept;
}

void ExpectChecksOk(const std::string& dir, const std::string& dictionary,
                    const std::string& forward, const std::string& reverse, int word_limit,
                    CallSite where) {
#ifdef DIX_LOOKIX_PATH
  ::testing::ScopedTrace trace(where.file, where.line,
                               "LOOKIX check of " + forward + " and " + reverse);
  std::string expected;
  // The expected lines stand in the order forward, reverse, since the output is compared as a
  // whole.
  for (const std::string& index : {forward, reverse}) {
    if (index != "-") expected += Format(lookix::msg::kCheckOk, index);
  }
  ProgramResult r = RunProgram(
      LookixPath(), {"check", "--words", std::to_string(word_limit), dictionary, forward, reverse},
      dir);
  EXPECT_EQ(r.status, 0) << r.output;
  // Warnings about the dictionary itself (its order, its last line) are no
  // concern of the indexes.
  EXPECT_EQ(WithoutWarnings(r.output, dictionary), expected);
#else
  (void)dir, (void)dictionary, (void)forward, (void)reverse, (void)word_limit, (void)where;
#endif
}

namespace {

constexpr const char* kFullDevice = "/dev/full";

bool IsCharacterDevice(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace

std::string CopyForNobody(const std::string& program, const std::string& dir) {
  EXPECT_EQ(::chmod(dir.c_str(), 0755), 0) << dir;
  EXPECT_TRUE(NobodyCanReach(dir)) << NobodySkipReason(dir);
  const std::string copy = dir + "/.program-for-nobody";
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(::chmod(copy.c_str(), 0755), 0) << copy;
  // A program linked to the build tree's reader library finds it through
  // its run path, which ends in the working directory: nobody may not reach
  // the build tree, so the library goes beside the copy too.
  const std::filesystem::path library =
      std::filesystem::path(program).parent_path().parent_path() / "reader" / "libdixread.so.1";
  // The library's name is looked for in the program's own bytes, so a program that does not
  // mention it gets no second file.
  if (std::filesystem::exists(library) &&
      ReadFile(program).find("libdixread.so.1") != std::string::npos) {
    const std::string beside = dir + "/libdixread.so.1";
    std::filesystem::copy_file(library, beside, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(::chmod(beside.c_str(), 0644), 0) << beside;
  }
  return copy;
}

bool HaveFullDevice() {
  return IsCharacterDevice(kFullDevice);
}

ProgramResult RunWritingToFullDevice(const std::string& program,
                                     const std::vector<std::string>& args, const std::string& dir,
                                     CallSite where) {
  ::testing::ScopedTrace trace(where.file, where.line, "run writing to /dev/full");
  ProgramResult r = RunWithoutRoot(program, args, dir);
  // Checked after the run, as this is when a replaced device would show.
  EXPECT_TRUE(IsCharacterDevice(kFullDevice)) << "the device is written, never replaced";
  return r;
}

ProgramResult RunWithoutRoot(const std::string& program, const std::vector<std::string>& args,
                             const std::string& dir, const std::function<void()>& before_exec) {
  const bool root = ::geteuid() == 0;
  std::string run = program;
  if (root) {
    // From here `run` names the copy, which is why the removal at the end is made for root alone:
    // otherwise it would delete the built program itself.
    run = CopyForNobody(program, dir);
  }
  constexpr uid_t kNobody = 65534;
  // Capturing by reference is sound because RunProgram waits for the child before it returns.
  // `before_exec` runs after the change of user, so it has nobody's rights, not root's.
  ProgramResult r = RunProgram(run, args, dir, [root, &before_exec] {
    if (root &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(125);
    }
    if (before_exec) before_exec();
  });
  if (root) std::filesystem::remove(run);
  return r;
}

// Each byte passes through unsigned char, or B9 would widen to FFFFFFB9 where char is signed. The
// bytes 01 02 00 00 give 513. Reading past the end throws, by at().
uint32_t Le32(const std::string& bytes, size_t at) {
  auto b = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at + i)));
  };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

uint32_t Le24(const std::string& bytes, size_t at) {
  auto b = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at + i)));
  };
  return b(0) | (b(1) << 8) | (b(2) << 16);
}

// --- FaultyFileSystem -------------------------------------------------------

bool FaultyFileSystem::Hit(Op op) {
  // Counts before it decides, so calls without a planned fault are numbered too. With a fault at
  // 3, calls 1 and 2 pass and 3 fails; call 4 fails only if the fault is sticky. A plan of 0 means
  // no fault, as no call has that number.
  long n = ++calls_[op];
  if (fail_at_[op] == 0) return false;
  return sticky_[op] ? n >= fail_at_[op] : n == fail_at_[op];
}

namespace {

// Read and ReadAt draw on the same count, so a planned fault falls on the nth read of either kind,
// in whichever file it happens.
class FaultyReadable : public ReadableFile {
 public:
  FaultyReadable(std::unique_ptr<ReadableFile> real, FaultyFileSystem& fs)
      : real_(std::move(real)), fs_(fs) {}
  long Read(void* buffer, size_t n) override {
    if (fs_.Hit(FaultyFileSystem::kRead)) return -1;
    return real_->Read(buffer, n);
  }
  long ReadAt(uint64_t offset, void* buffer, size_t n) override {
    if (fs_.Hit(FaultyFileSystem::kRead)) return -1;
    return real_->ReadAt(offset, buffer, n);
  }
  FileInfo Info() override { return real_->Info(); }

 private:
  std::unique_ptr<ReadableFile> real_;
  FaultyFileSystem& fs_;
};

class FaultyWritable : public WritableFile {
 public:
  FaultyWritable(std::unique_ptr<WritableFile> real, FaultyFileSystem& fs)
      : real_(std::move(real)), fs_(fs) {}
  bool Write(const void* data, size_t n) override {
    if (fs_.Hit(FaultyFileSystem::kWrite)) {
      // A disk that fills up takes part of the write.
      if (n > 1) real_->Write(data, n / 2);
      return false;
    }
    return real_->Write(data, n);
  }
  bool Seek(uint64_t offset) override {
    // When the fault falls due the real seek is not made, and the position stays where it was.
    return !fs_.Hit(FaultyFileSystem::kSeek) && real_->Seek(offset);
  }
  bool Sync() override { return !fs_.Hit(FaultyFileSystem::kSync) && real_->Sync(); }
  bool Close() override {
    // The real file is closed even when the call is to fail, so a staged fault does not keep its
    // descriptor open.
    bool ok = real_->Close();
    return !fs_.Hit(FaultyFileSystem::kClose) && ok;
  }

 private:
  std::unique_ptr<WritableFile> real_;
  FaultyFileSystem& fs_;
};

}  // namespace

std::unique_ptr<ReadableFile> FaultyFileSystem::OpenForReading(const std::string& path) {
  // Counted before the real open, so an open of a path that does not exist uses up a number as
  // well.
  if (Hit(kOpen)) return nullptr;
  auto real = RealFileSystem().OpenForReading(path);
  if (!real) return nullptr;
  return std::make_unique<FaultyReadable>(std::move(real), *this);
}

std::unique_ptr<WritableFile> FaultyFileSystem::Create(const std::string& path) {
  if (Hit(kCreate)) return nullptr;
  auto real = RealFileSystem().Create(path);
  if (!real) return nullptr;
  return std::make_unique<FaultyWritable>(std::move(real), *this);
}

std::unique_ptr<WritableFile> FaultyFileSystem::CreateUnique(const std::string& prefix,
                                                             std::optional<unsigned> mode,
                                                             std::string* path) {
  // Shares its count with Create, and fails before any file is made, leaving `path` untouched.
  if (Hit(kCreate)) return nullptr;
  auto real = RealFileSystem().CreateUnique(prefix, mode, path);
  if (!real) return nullptr;
  return std::make_unique<FaultyWritable>(std::move(real), *this);
}

bool FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  // On a staged fault the real rename is skipped, so both names keep what they had.
  return !Hit(kRename) && RealFileSystem().Rename(from, to);
}

void EachReadFailing(long reads, const std::function<void(long at, bool sticky)>& fail) {
  // The first half of the rounds has single faults, the second half sticky ones. For 3 reads,
  // rounds 1 to 3 fail that read alone, and rounds 4 to 6 fail from read 1, 2 and 3 on. With 0
  // reads `fail` is not called.
  for (long n = 1; n <= 2 * reads; ++n) {
    const bool sticky = n > reads;
    const long at = sticky ? n - reads : n;
    SCOPED_TRACE("read " + std::to_string(at) + (sticky ? " and on" : "") + " of " +
                 std::to_string(reads) + " fails");
    fail(at, sticky);
  }
}

}  // namespace dix::test
