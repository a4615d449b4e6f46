// Where a builder's input or output meets a limit of the index format or of
// the file system: a dictionary past 16 MiB only once it is read, index names
// as long as a directory takes, and targets that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/block_allocator.h"
#include "common/format.h"
#include "common/messages.h"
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
    EXPECT_TRUE(EndsWith(run.output, Format(msg::kTooLarge, b.name, kDictionary)))
        << run.output.substr(run.output.size() > 200 ? run.output.size() - 200 : 0);
    EXPECT_TRUE(ListDir(dir.path()).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Builders, DictionaryGrowthTest, ::testing::Values(kWordix, kHanzix),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dix::test
