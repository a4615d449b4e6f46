// Helpers shared by the tests: scratch directories, whole-file reads and
// writes, running the built programs, and a file system that fails on demand.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"

namespace dix::test {

/// Where a helper was called from, for its failure messages: a defaulted
/// `CallSite where = {}` parameter takes the caller's file and line.
/// (std::source_location does the same, but clang 14 cannot build it with
/// libstdc++ 12.)
struct CallSite {
  const char* file = __builtin_FILE();
  int line = __builtin_LINE();
};

/// Who must reach a scratch directory: its owner, or also user nobody, as
/// whom root runs a program (in the directory) that must not have root's
/// rights.
enum class Reach { kOwner, kNobody };

/// A fresh directory under the system's temporary directory, removed with
/// everything in it when the object goes. For Reach::kNobody, run as root,
/// it goes under /tmp when nobody cannot reach TMPDIR (one inside a
/// directory closed to others).
class ScratchDir {
 public:
  explicit ScratchDir(Reach reach = Reach::kOwner);
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

/// Whether user nobody can enter `dir` (every directory on the way open to
/// it). Always true when not run as root, since then nobody runs nothing.
bool NobodyCanReach(const std::string& dir);

/// Why a test that runs a program as nobody is skipped: `dir` is where it
/// would run.
std::string NobodySkipReason(const std::string& dir);

/// Makes `dir` the working directory until the object goes (the builders
/// write their temporary files to the working directory).
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& dir);
  ~ScopedChdir();

 private:
  std::string old_;
};

std::string ReadFile(const std::string& path);
/// `utf8` in GB2312, as the dictionaries hold it; a test failure when it
/// has no GB2312 form.
std::string Gb2312(const std::string& utf8);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
/// Names in `dir`, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string& dir);

/// Whether `text` ends with `end`.
bool EndsWith(const std::string& text, const std::string& end);
/// How many times `what` stands in `text` (overlapping places count).
int Count(const std::string& text, const std::string& what);

/// What a run of a program, as a process or in-process, gave.
struct ProgramResult {
  int status = -1;     ///< exit status, or -1 when the program did not exit
  std::string output;  ///< standard output and standard error together
};

/// Runs `program` with `args` in directory `dir`. `before_exec` runs in the
/// child just before exec (to set resource limits, say).
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir,
                         const std::function<void()>& before_exec = nullptr);

inline const char* WordixPath() {
  return DIX_WORDIX_PATH;
}
inline const char* HanzixPath() {
  return DIX_HANZIX_PATH;
}
/// Runs WORDIX in-process with `args` after the program name, on `fs`, with
/// all the heap it asks for.
ProgramResult RunWordixInProcess(const std::vector<std::string>& args,
                                 FileSystem& fs = RealFileSystem());

/// The offsets listed under `key` in a finished forward index.
std::vector<uint32_t> ForwardList(const std::string& index, int key);

/// LOOKIX check's `output` without its warnings about `dictionary`.
std::string WithoutWarnings(const std::string& output, const std::string& dictionary);

#ifdef DIX_LOOKIX_PATH
inline const char* LookixPath() {
  return DIX_LOOKIX_PATH;
}
#endif
#ifdef DIX_DICCONV_PATH
inline const char* DicconvPath() {
  return DIX_DICCONV_PATH;
}
#endif

/// Runs "LOOKIX check" in `dir` on `dictionary` with its forward index
/// `forward` (built with `word_limit`) and its reverse index `reverse`, "-"
/// skipping one, and expects exit status 0 with an OK line for each index.
/// Does nothing when LOOKIX is not built. Failures name the caller's line.
void ExpectChecksOk(const std::string& dir, const std::string& dictionary,
                    const std::string& forward, const std::string& reverse, int word_limit = 2,
                    CallSite where = {});

/// Whether /dev/full is here, as the character device that fails writes.
bool HaveFullDevice();

/// A copy of `program` in `dir`, opened to all with `dir` itself, that user
/// nobody can run wherever the build lies (perhaps below a directory only
/// root may enter). The caller removes it.
std::string CopyForNobody(const std::string& program, const std::string& dir);

/// RunProgram, but as root the program runs as user nobody (a copy of it in
/// `dir`, which is opened to all), so that file permissions hold for it.
ProgramResult RunWithoutRoot(const std::string& program, const std::vector<std::string>& args,
                             const std::string& dir,
                             const std::function<void()>& before_exec = nullptr);

/// RunProgram for a run that writes to /dev/full. As root the program runs
/// as user nobody (and `dir` is opened to all), so that a program that
/// replaced its output path by a rename instead of writing to it could not
/// replace the device; afterwards expects /dev/full still to be the device.
/// REQUIRES: HaveFullDevice().
ProgramResult RunWritingToFullDevice(const std::string& program,
                                     const std::vector<std::string>& args, const std::string& dir,
                                     CallSite where = {});

/// Little-endian reads from a byte string.
uint32_t Le32(const std::string& bytes, size_t at);
uint32_t Le24(const std::string& bytes, size_t at);

/// The real file system, every call passed on: the base of the test file
/// systems that change one call or a few.
class PassThroughFileSystem : public FileSystem {
 public:
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override {
    return RealFileSystem().OpenForReading(path);
  }
  std::unique_ptr<WritableFile> Create(const std::string& path) override {
    return RealFileSystem().Create(path);
  }
  std::unique_ptr<WritableFile> CreateUnique(const std::string& prefix,
                                             std::optional<unsigned> mode,
                                             std::string* path) override {
    return RealFileSystem().CreateUnique(prefix, mode, path);
  }
  FileInfo Stat(const std::string& path) override { return RealFileSystem().Stat(path); }
  std::string FollowLinks(const std::string& path) override {
    return RealFileSystem().FollowLinks(path);
  }
  bool MayWrite(const std::string& path) override { return RealFileSystem().MayWrite(path); }
  bool Rename(const std::string& from, const std::string& to) override {
    return RealFileSystem().Rename(from, to);
  }
  bool Remove(const std::string& path) override { return RealFileSystem().Remove(path); }
  LockResult Lock(const std::string& path, bool wait, std::unique_ptr<FileLock>* lock) override {
    return RealFileSystem().Lock(path, wait, lock);
  }
};

/// The real file system with faults on demand. Each kind of operation is
/// counted from 1; setting fail_at for a kind makes that call (and, with
/// sticky, every later one) fail.
class FaultyFileSystem : public PassThroughFileSystem {
 public:
  enum Op { kOpen, kCreate, kWrite, kSeek, kSync, kClose, kRename, kRead, kOpCount };

  void FailAt(Op op, long call, bool sticky = false) {
    fail_at_[op] = call;
    sticky_[op] = sticky;
  }
  long calls(Op op) const { return calls_[op]; }
  /// True when this call of `op` is to fail; counts it.
  bool Hit(Op op);

  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override;
  std::unique_ptr<WritableFile> Create(const std::string& path) override;
  std::unique_ptr<WritableFile> CreateUnique(const std::string& prefix,
                                             std::optional<unsigned> mode,
                                             std::string* path) override;
  bool Rename(const std::string& from, const std::string& to) override;

 private:
  long fail_at_[kOpCount] = {};
  bool sticky_[kOpCount] = {};
  long calls_[kOpCount] = {};
};

/// For a lookup that made `reads` reads: calls `fail(at, sticky)` for
/// read `at` failing alone (a disk that recovers), then for every read from
/// `at` on failing (one that does not: no retry may go on forever), each
/// under a trace that names it.
void EachReadFailing(long reads, const std::function<void(long at, bool sticky)>& fail);

/// The real disk, counting the opens of each path, and the reads and
/// bytes read through them.
class CountingFileSystem : public PassThroughFileSystem {
 public:
  struct Counts {
    int opens = 0;
    uint64_t bytes = 0;
    long reads = 0;
  };
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override {
    std::unique_ptr<ReadableFile> file = PassThroughFileSystem::OpenForReading(path);
    ++counts_[path].opens;
    if (!file) return file;
    return std::make_unique<Counted>(std::move(file), counts_[path]);
  }
  const std::map<std::string, Counts>& counts() const { return counts_; }
  /// What was counted of `path` (nothing when it was never opened).
  Counts Of(const std::string& path) const {
    auto it = counts_.find(path);
    return it == counts_.end() ? Counts{} : it->second;
  }

 private:
  class Counted : public ReadableFile {
   public:
    Counted(std::unique_ptr<ReadableFile> file, Counts& counts)
        : file_(std::move(file)), counts_(counts) {}
    long Read(void* buffer, size_t n) override { return Took(file_->Read(buffer, n)); }
    long ReadAt(uint64_t offset, void* buffer, size_t n) override {
      return Took(file_->ReadAt(offset, buffer, n));
    }
    FileInfo Info() override { return file_->Info(); }

   private:
    long Took(long got) {
      ++counts_.reads;
      if (got > 0) counts_.bytes += static_cast<uint64_t>(got);
      return got;
    }
    std::unique_ptr<ReadableFile> file_;
    Counts& counts_;
  };

  std::map<std::string, Counts> counts_;
};

}  // namespace dix::test
