// The one check of a program's input file: what is refused, and that a whole
// read takes the bytes the file has, whatever size it told at the open.
#include "base/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/test_support.h"

namespace dix {
namespace {

using test::FaultyFileSystem;
using test::ScratchDir;
using test::WriteFile;

/// The real disk, but every open file tells a size `skew` bytes above its
/// own (one that shrank or, below, grew since it was opened) and hands out
/// at most `chunk` bytes a read; and Stat says of every path that it is an
/// empty regular file, so that only the open file can tell what it is.
class SkewedFileSystem : public test::PassThroughFileSystem {
 public:
  SkewedFileSystem(int64_t skew, size_t chunk) : skew_(skew), chunk_(chunk) {}
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override {
    std::unique_ptr<ReadableFile> real = PassThroughFileSystem::OpenForReading(path);
    return real ? std::make_unique<Skewed>(std::move(real), skew_, chunk_) : nullptr;
  }
  FileInfo Stat(const std::string&) override { return {FileKind::kRegular, 0, 0644}; }

 private:
  class Skewed : public ReadableFile {
   public:
    Skewed(std::unique_ptr<ReadableFile> real, int64_t skew, size_t chunk)
        : real_(std::move(real)), skew_(skew), chunk_(chunk) {}
    long Read(void* buffer, size_t n) override { return real_->Read(buffer, std::min(n, chunk_)); }
    long ReadAt(uint64_t offset, void* buffer, size_t n) override {
      return real_->ReadAt(offset, buffer, std::min(n, chunk_));
    }
    FileInfo Info() override {
      FileInfo info = real_->Info();
      info.size = static_cast<uint64_t>(static_cast<int64_t>(info.size) + skew_);
      return info;
    }

   private:
    std::unique_ptr<ReadableFile> real_;
    int64_t skew_;
    size_t chunk_;
  };
  int64_t skew_;
  size_t chunk_;
};

TEST(InputFileTest, RefusesWhatTheOpenFileIsNot) {
  ScratchDir dir;
  WriteFile(dir / "five", "12345");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  const struct {
    std::string path;
    uint64_t limit;
    InputFault fault;
  } cases[] = {
      {dir / "missing", kAnySize, InputFault::kCantOpen},
      {dir / "folder", kAnySize, InputFault::kNotRegular},
      // Opening it must not wait for a writer.
      {dir / "pipe", kAnySize, InputFault::kNotRegular},
      {"/dev/zero", kAnySize, InputFault::kNotRegular},
      {dir / "five", 4, InputFault::kTooLarge},
      {dir / "five", 5, InputFault::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
    SkewedFileSystem fs(0, 1 << 20);
    const Input input = OpenInput(fs, c.path, c.limit);
    EXPECT_EQ(input.fault, c.fault);
    EXPECT_EQ(input.file != nullptr, c.fault == InputFault::kNone);
    std::string bytes = "before";
    FileInfo info;
    // A whole read has no limit of its own: a file above one is told by
    // its length.
    EXPECT_EQ(ReadInput(fs, c.path, 100, bytes, info),
              c.fault == InputFault::kTooLarge ? InputFault::kNone : c.fault);
  }
  // A file that is there but cannot be opened (no permission, say).
  FaultyFileSystem faulty;
  faulty.FailAt(FaultyFileSystem::kOpen, 1, true);
  EXPECT_EQ(OpenInput(faulty, dir / "five").fault, InputFault::kCantOpen);
}

TEST(InputFileTest, AWholeReadTakesWhatTheFileHolds) {
  ScratchDir dir;
  std::string long_text;
  for (int i = 0; long_text.size() < 20000; ++i) long_text += std::to_string(i) + "\n";
  WriteFile(dir / "short", "abcdefgh");
  WriteFile(dir / "long", long_text);
  const struct {
    const char* name;
    const char* file;
    int64_t skew;  ///< what the open file's size says beyond its own
    size_t chunk;
    uint64_t most;
    std::string bytes;
  } cases[] = {
      {"as it said", "short", 0, 1 << 20, 100, "abcdefgh"},
      {"shrank since it was opened", "short", 100, 1 << 20, 100, "abcdefgh"},
      {"grew since it was opened", "long", -19990, 1 << 20, 1 << 20, long_text},
      {"in short reads", "long", 0, 7, 1 << 20, long_text},
      {"cut at the most asked", "short", 0, 1 << 20, 5, "abcde"},
      {"cut at the most asked, grown", "long", -19990, 3, 12345, long_text.substr(0, 12345)},
      {"the most asked is one more", "short", 0, 1 << 20, 9, "abcdefgh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SkewedFileSystem fs(c.skew, c.chunk);
    std::string bytes;
    FileInfo info;
    EXPECT_EQ(ReadInput(fs, dir / c.file, c.most, bytes, info), InputFault::kNone);
    EXPECT_EQ(bytes.size(), c.bytes.size());
    EXPECT_TRUE(bytes == c.bytes);
  }
  // Every read failing in turn, the last one (that would have found the end)
  // too: an error, never the bytes read before it taken for the file.
  for (long at = 1;; ++at) {
    SCOPED_TRACE("read " + std::to_string(at) + " fails");
    FaultyFileSystem fs;
    fs.FailAt(FaultyFileSystem::kRead, at);
    std::string bytes;
    FileInfo info;
    const InputFault fault = ReadInput(fs, dir / "long", 1 << 20, bytes, info);
    if (fs.calls(FaultyFileSystem::kRead) < at) {
      EXPECT_EQ(fault, InputFault::kNone);
      EXPECT_TRUE(bytes == long_text);
      EXPECT_GT(at, 2);
      break;
    }
    EXPECT_EQ(fault, InputFault::kReadError);
  }
}

}  // namespace
}  // namespace dix
