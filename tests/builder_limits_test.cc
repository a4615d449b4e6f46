// Where a builder's input or output meets a limit of the index format or of
// the file system: a dictionary past 16 MiB only once it is read, index names
// as long as a directory takes, and targets that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/messages.h"
#include "builder/block_allocator.h"
#include "index_format/layout.h"
#include "tests/spill_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

// A dictionary that was `opened_size` bytes when it was opened and has
// `bytes` by the time it is read, as one that another program appends to.
class GrowingFile : public ReadableFile {
 public:
  GrowingFile(std::string bytes, uint64_t opened_size)
      : bytes_(std::move(bytes)), opened_size_(opened_size) {}
  long Read(void* buffer, size_t n) override {
    const long got = ReadAt(position_, buffer, n);
    position_ += static_cast<uint64_t>(got);
    return got;
  }
  long ReadAt(uint64_t offset, void* buffer, size_t n) override {
    if (offset >= bytes_.size()) return 0;
    const size_t got = std::min(n, bytes_.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, bytes_.data() + offset, got);
    return static_cast<long>(got);
  }
  FileInfo Info() override {
    FileInfo info;
    info.kind = FileKind::kRegular;
    info.size = opened_size_;
    info.mode = 0644;
    return info;
  }

 private:
  std::string bytes_;
  uint64_t opened_size_;
  uint64_t position_ = 0;
};

class GrowingDictionary : public PassThroughFileSystem {
 public:
  GrowingDictionary(std::string bytes, uint64_t opened_size)
      : bytes_(std::move(bytes)), opened_size_(opened_size) {}
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override {
    if (path != kDictionary) return PassThroughFileSystem::OpenForReading(path);
    return std::make_unique<GrowingFile>(bytes_, opened_size_);
  }

 private:
  std::string bytes_;
  uint64_t opened_size_;
};

struct GrowthCase {
  const char* what;
  const char* last_line;  ///< ends the dictionary, past 16 MiB
};

class DictionaryGrowthTest : public ::testing::TestWithParam<Builder> {};

TEST_P(DictionaryGrowthTest, BytesReadPastTheLimitEndTheRun) {
  // 16 777 215 bytes when opened, the most an index can address; a few more
  // by the time the last line is read. That line starts below the limit, so
  // only counting the bytes read tells that the offsets no longer fit.
  const GrowthCase cases[] = {
      {"a last line with its line feed", "\xB0\xA1 [a1] /ah/\n"},
      {"a last line without one", "\xB0\xA1 [a1] /ah/"},
  };
  const Builder& b = GetParam();
  for (const GrowthCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ScopedChdir cd(dir.path());
    const std::string comment = "#" + std::string(998, 'x') + "\n";
    std::string bytes;
    while (bytes.size() + comment.size() < kLargestDictionary - 4) bytes += comment;
    bytes.resize(kLargestDictionary - 4, '\n');
    bytes += c.last_line;
    ASSERT_GT(bytes.size(), kLargestDictionary);
    GrowingDictionary fs(bytes, kLargestDictionary);
    HeapAllocator heap;
    ProgramResult run = RunBuilder(b, heap, fs);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(EndsWith(
        run.output, Format(msg::kProgramLine, b.name, Format(msg::kFileTooLarge, kDictionary))))
        << run.output.substr(run.output.size() > 200 ? run.output.size() - 200 : 0);
    EXPECT_TRUE(ListDir(dir.path()).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Builders, DictionaryGrowthTest, ::testing::Values(kWordix, kHanzix),
                         [](const auto& info) { return std::string(info.param.name); });

// The builder on the example dictionary in a fresh directory, writing the
// index to `index`.
ProgramResult BuildExample(const Builder& b, const ScratchDir& dir, const std::string& index) {
  WriteFile(dir / kDictionary, ReadFile(DIX_EXAMPLES "/NUVRA.DIC"));
  return RunProgram(b.path, {kDictionary, index}, dir.path());
}

class IndexTargetTest : public ::testing::TestWithParam<Builder> {};

TEST_P(IndexTargetTest, NamesUpToTheLongestADirectoryTakesWork) {
  const Builder& b = GetParam();
  ScratchDir reference_dir;
  ASSERT_EQ(BuildExample(b, reference_dir, "i.dic").status, 0);
  const std::string reference = ReadFile(reference_dir / "i.dic");
  for (size_t length : {244u, 245u, 250u, 255u}) {
    SCOPED_TRACE(std::to_string(length) + " bytes");
    ScratchDir dir;
    const std::string name(length, 'n');
    // Once as a new file, once replacing the one the first run wrote.
    for (int run = 0; run < 2; ++run) {
      ProgramResult result = BuildExample(b, dir, name);
      EXPECT_EQ(result.status, 0) << result.output;
      EXPECT_TRUE(Exists(dir / name) && ReadFile(dir / name) == reference);
      EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{kDictionary, name}));
    }
  }
  // One byte more the directory cannot hold: refused as any name it cannot.
  ScratchDir dir;
  const std::string name(256, 'n');
  ProgramResult result = BuildExample(b, dir, name);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(EndsWith(result.output, Format(msg::kCantOpenForWriting, b.name, name)))
      << result.output;
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{kDictionary}));
}

TEST_P(IndexTargetTest, ATargetThatCannotBeWrittenIsRefusedBeforeTheScan) {
  // Known without creating a file: a directory, a directory that is not
  // there, one that may not be written (as root only a read-only mount
  // says no, so that case needs another user). Nothing is scanned, so no
  // banner, no progress and no temporary file.
  const Builder& b = GetParam();
  struct Case {
    const char* what;
    std::string index;
  } cases[] = {
      {"a directory", "adir"},
      {"a link to a directory", "dirlink"},
      {"in a missing directory", "missing/i.dic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ASSERT_EQ(::mkdir((dir / "adir").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("adir", (dir / "dirlink").c_str()), 0);
    ProgramResult result = BuildExample(b, dir, c.index);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, Format(msg::kCantOpenForWriting, b.name, c.index));
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"adir", kDictionary, "dirlink"}));
  }
}

TEST_P(IndexTargetTest, AReadOnlyDirectoryIsRefusedBeforeTheScan) {
  const Builder& b = GetParam();
  ScratchDir dir(Reach::kNobody);
  if (!NobodyCanReach(dir.path())) GTEST_SKIP() << NobodySkipReason(dir.path());
  WriteFile(dir / kDictionary, ReadFile(DIX_EXAMPLES "/NUVRA.DIC"));
  ASSERT_EQ(::mkdir((dir / "ro").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string program = ::geteuid() == 0 ? CopyForNobody(b.path, dir.path()) : b.path;
  ProgramResult result = RunProgram(program, {kDictionary, "ro/i.dic"}, dir.path(), [] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
  });
  if (program != b.path) std::remove(program.c_str());
  ASSERT_NE(result.status, 126) << "cannot run as nobody";
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, Format(msg::kCantOpenForWriting, b.name, "ro/i.dic"));
  EXPECT_TRUE(ListDir(dir / "ro").empty());
}

INSTANTIATE_TEST_SUITE_P(Builders, IndexTargetTest, ::testing::Values(kWordix, kHanzix),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dix::test
