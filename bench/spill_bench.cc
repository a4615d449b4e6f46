// A builder run whose posting memory is held to a byte budget, so that it
// spills to temporary index files the way a machine short of memory would.
// The shipped programs keep their command lines; this one is for the
// benchmark only.
//
//   spill_bench wordix|hanzix DICTIONARY INDEX [BUDGET]
//       one run in the working directory, output to standard output; without
//       BUDGET the posting memory is unlimited. With SPILL_BENCH_REPORT set,
//       prints "files=N peak=BYTES status=S" to standard error afterwards.
//   spill_bench search wordix|hanzix DICTIONARY INDEX REFERENCE FILES...
//       for each count of temporary files, finds by bisection the smallest
//       budget whose run makes no more than that many and prints
//       "FILES BUDGET MADE"; every run's index must equal REFERENCE.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/file_system.h"
#include "builder/block_allocator.h"
#include "hanzix/hanzix_run.h"
#include "tests/budget_allocator.h"
#include "wordix/wordix_run.h"

namespace {

// The real disk, counting the plain creates: the builders create only their
// temporary index files that way (the index goes through CreateUnique).
class CountingFileSystem : public dix::FileSystem {
 public:
  std::unique_ptr<dix::ReadableFile> OpenForReading(const std::string& path) override {
    return real_.OpenForReading(path);
  }
  std::unique_ptr<dix::WritableFile> Create(const std::string& path) override {
    ++creates_;
    return real_.Create(path);
  }
  std::unique_ptr<dix::WritableFile> CreateUnique(const std::string& prefix,
                                                  std::optional<unsigned> mode,
                                                  std::string* path) override {
    return real_.CreateUnique(prefix, mode, path);
  }
  dix::FileInfo Stat(const std::string& path) override { return real_.Stat(path); }
  std::string FollowLinks(const std::string& path) override { return real_.FollowLinks(path); }
  bool Rename(const std::string& from, const std::string& to) override {
    return real_.Rename(from, to);
  }
  bool Remove(const std::string& path) override { return real_.Remove(path); }
  dix::LockResult Lock(const std::string& path, bool wait,
                       std::unique_ptr<dix::FileLock>* lock) override {
    return real_.Lock(path, wait, lock);
  }

  int creates() const { return creates_; }

 private:
  dix::FileSystem& real_ = dix::RealFileSystem();
  int creates_ = 0;
};

struct Outcome {
  int status;
  int files;
  size_t peak;
};

Outcome RunOnce(const std::string& builder, const char* dictionary, const char* index,
                size_t budget, int console_fd) {
  CountingFileSystem fs;
  dix::BudgetAllocator allocator(budget);
  int status;
  {
    dix::Console console(console_fd);
    const char* argv[] = {builder == "hanzix" ? "HANZIX" : "WORDIX", dictionary, index};
    status = builder == "hanzix" ? dix::RunHanzix(3, argv, fs, allocator, console)
                                 : dix::RunWordix(3, argv, fs, allocator, console);
  }
  return {status, fs.creates(), allocator.peak()};
}

std::string Contents(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int Search(const std::string& builder, const char* dictionary, const char* index,
           const char* reference, char** counts, int n) {
  const std::string expected = Contents(reference);
  int sink = ::open("/dev/null", O_WRONLY);
  // The whole store's high-water mark: any budget from there on never spills.
  Outcome free_run = RunOnce(builder, dictionary, index, std::numeric_limits<size_t>::max(), sink);
  if (free_run.status != 0 || Contents(index) != expected) {
    std::fprintf(stderr, "spill_bench: the unlimited run differs from the reference index\n");
    return 1;
  }
  for (int i = 0; i < n; ++i) {
    const int wanted = std::atoi(counts[i]);
    // Smallest budget that makes at most `wanted` files; the file count
    // falls as the budget grows.
    size_t low = 1, high = free_run.peak;
    Outcome at_high = free_run;
    while (low < high) {
      size_t middle = low + (high - low) / 2;
      Outcome o = RunOnce(builder, dictionary, index, middle, sink);
      bool fits = o.status == 0 && o.files <= wanted;
      if (o.status == 0 && Contents(index) != expected) {
        std::fprintf(stderr, "spill_bench: budget %zu gives an index unlike the reference\n",
                     middle);
        return 1;
      }
      if (fits) {
        high = middle;
        at_high = o;
      } else {
        low = middle + 1;
      }
    }
    std::printf("%d %zu %d\n", wanted, high, at_high.files);
    std::fflush(stdout);
  }
  ::close(sink);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: spill_bench wordix|hanzix DICTIONARY INDEX [BUDGET]\n"
               "       spill_bench search wordix|hanzix DICTIONARY INDEX REFERENCE FILES...\n");
  return 2;
}

bool IsBuilder(const std::string& name) {
  return name == "wordix" || name == "hanzix";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 7 && std::string(argv[1]) == "search" && IsBuilder(argv[2])) {
    return Search(argv[2], argv[3], argv[4], argv[5], argv + 6, argc - 6);
  }
  if ((argc == 4 || argc == 5) && IsBuilder(argv[1])) {
    size_t budget =
        argc == 5 ? std::strtoull(argv[4], nullptr, 10) : std::numeric_limits<size_t>::max();
    Outcome o = RunOnce(argv[1], argv[2], argv[3], budget, 1);
    if (std::getenv("SPILL_BENCH_REPORT") != nullptr) {
      std::fprintf(stderr, "files=%d peak=%zu status=%d\n", o.files, o.peak, o.status);
    }
    return o.status;
  }
  return Usage();
}
