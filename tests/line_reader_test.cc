// The line read of the dictionary scan: at most 1023 bytes per read, a stop
// after a line feed, and an end-of-file indicator set only by a read that
// runs out of data; and what the forward run makes of it.
#include "common/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/format.h"
#include "common/messages.h"
#include "tests/test_support.h"

namespace dix {
namespace {

using test::ForwardList;
using test::ProgramResult;
using test::RunWordixInProcess;
using test::ScratchDir;
using test::WriteFile;

/// File contents in memory, handed out at most `chunk` bytes per read, as a
/// pipe or a slow disk may.
class MemoryFile : public ReadableFile {
 public:
  MemoryFile(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  long Read(void* buffer, size_t n) override {
    size_t take = std::min({n, chunk_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, take);
    at_ += take;
    return static_cast<long>(take);
  }
  long ReadAt(uint64_t, void*, size_t) override { return -1; }
  FileInfo Info() override { return {FileKind::kRegular, bytes_.size(), 0644}; }

 private:
  std::string bytes_;
  size_t chunk_;
  size_t at_ = 0;
};

struct Read {
  uint64_t position;  ///< position() before the read
  std::string text;
  bool eof;
};

/// Reads with a 1024-byte line buffer until the indicator is set.
std::vector<Read> ReadAll(const std::string& bytes, size_t reader_buffer, size_t chunk) {
  MemoryFile file(bytes, chunk);
  LineReader reader(file, reader_buffer);
  std::vector<Read> reads;
  char line[1024];
  while (!reader.eof() && reads.size() < 100) {
    uint64_t position = reader.position();
    int n = reader.ReadLine(line, sizeof line);
    EXPECT_FALSE(reader.error());
    EXPECT_EQ(std::strlen(line), static_cast<size_t>(n)) << "NUL after the bytes stored";
    reads.push_back({position, std::string(line, static_cast<size_t>(n)), reader.eof()});
  }
  return reads;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<Read> expected;
};

std::string X(size_t n) {
  return std::string(n, 'x');
}

bool operator==(const Read& a, const Read& b) {
  return a.position == b.position && a.text == b.text && a.eof == b.eof;
}

void PrintTo(const Read& r, std::ostream* os) {
  *os << "{at " << r.position << ", " << r.text.size() << " bytes"
      << (r.text.empty() || r.text.back() != '\n' ? "" : " ending in LF")
      << (r.eof ? ", eof}" : "}");
}

const ReaderCase kReaderCases[] = {
    {"empty file", "", {{0, "", true}}},
    {"1022 bytes and LF fill one read",
     X(1022) + "\n",
     {{0, X(1022) + "\n", false}, {1023, "", true}}},
    {"1023 bytes and LF: the LF is a read of its own",
     X(1023) + "\n",
     {{0, X(1023), false}, {1023, "\n", false}, {1024, "", true}}},
    {"1024 bytes and LF",
     X(1024) + "\n",
     {{0, X(1023), false}, {1023, "x\n", false}, {1025, "", true}}},
    {"1500-byte line in two pieces",
     X(1499) + "\n",
     {{0, X(1023), false}, {1023, X(476) + "\n", false}, {1500, "", true}}},
    {"last line without LF sets the indicator", "ab\ncd", {{0, "ab\n", false}, {3, "cd", true}}},
    {"last line of exactly 1023 bytes without LF is whole",
     "ab\n" + X(1023),
     {{0, "ab\n", false}, {3, X(1023), false}, {1026, "", true}}},
    {"last piece of a long line without LF", X(1030), {{0, X(1023), false}, {1023, X(7), true}}},
    {"empty lines", "\n\n", {{0, "\n", false}, {1, "\n", false}, {2, "", true}}},
    {"carriage return stays in the line",
     "a\r\nb\n",
     {{0, "a\r\n", false}, {3, "b\n", false}, {5, "", true}}},
};

TEST(LineReaderTest, ReadsLikeAStreamLineRead) {
  // Reader buffers smaller and larger than a line, and reads that hand out
  // few bytes at a time, must not change what a line read returns.
  const size_t buffers[] = {1, 7, 1024, 1 << 16};
  const size_t chunks[] = {1, 5, 1 << 20};
  for (const ReaderCase& c : kReaderCases) {
    for (size_t buffer : buffers) {
      for (size_t chunk : chunks) {
        EXPECT_EQ(ReadAll(c.bytes, buffer, chunk), c.expected)
            << c.name << " (reader buffer " << buffer << ", chunk " << chunk << ")";
      }
    }
  }
}

TEST(LineReaderTest, FailedReadSetsError) {
  ScratchDir dir;
  WriteFile(dir / "d", "ab\ncd\n");
  test::FaultyFileSystem fs;
  fs.FailAt(test::FaultyFileSystem::kRead, 1);
  auto file = fs.OpenForReading(dir / "d");
  ASSERT_TRUE(file);
  LineReader reader(*file, 16);
  char line[1024];
  reader.ReadLine(line, sizeof line);
  EXPECT_TRUE(reader.error());
}

// --- the scan of the forward run over these reads ---------------------------

constexpr int kCat = 3667;  // 98*99 + 99*99 + 119*119 = 33664
constexpr int kDog = 2603;

struct ScanCase {
  const char* name;
  std::string bytes;
  std::vector<int> progress;  ///< entry counter shown by each progress line
  std::vector<uint32_t> cat;
  std::vector<uint32_t> dog;
};

std::string Pad(std::string text, size_t to) {
  text.resize(to, ' ');
  return text;
}

const std::string kCatLine = "\xb0\xa1 [r] /cat/\n";  // 13 bytes
const std::string kDogSense = "\xb0\xa1 [r] /dog/";   // 12 bytes

const ScanCase kScanCases[] = {
    {"short last line without LF is not read as a line", kCatLine + kDogSense, {0}, {0}, {}},
    {"1023-byte last line without LF is indexed",
     kCatLine + Pad(kDogSense, 1023),
     {0, 1},
     {0},
     {13}},
    {"1024-byte last line without LF: its short second piece is dropped",
     kCatLine + Pad(kDogSense, 1023) + "\xb0\xa1 [r] /cat/",
     {0, 1},
     {0},
     {13}},
    {"1500-byte line: the second piece is a line at offset 1023",
     Pad("\xb0\xa1 [r] /cat/", 1023) + Pad(kDogSense, 476) + "\n",
     {0, 1},
     {0},
     {1023}},
    {"a second piece starting in ASCII is no entry line",
     Pad("\xb0\xa1 [r] /cat/", 1023) + Pad("x [r] /dog/", 476) + "\n",
     {0, 1},
     {0},
     {}},
    {"ASCII lines are counted, not indexed", "# [r] /dog/\n\n" + kCatLine, {0, 0, 0}, {13}, {}},
    {"0xA0 is no entry line", "\xa0\xa1 [r] /dog/\n" + kCatLine, {0, 0}, {13}, {}},
};

TEST(DictionaryScanTest, LinesPiecesAndTheLastLine) {
  for (const ScanCase& c : kScanCases) {
    ScratchDir dir;
    WriteFile(dir / "d.dic", c.bytes);
    ProgramResult run = RunWordixInProcess({dir / "d.dic", dir / "i.dic"});
    ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;

    std::string expected = Format(msg::kForwardBanner, "WORDIX", dir / "i.dic", dir / "d.dic", 2);
    for (size_t line = 0; line < c.progress.size(); ++line) {
      expected += Format(msg::kProgress, c.progress[line], static_cast<int>(line));
    }
    expected += Format(msg::kMaxLen, static_cast<int>(3 * std::max(c.cat.size(), c.dog.size())));
    EXPECT_EQ(run.output, expected) << c.name;

    std::string index = test::ReadFile(dir / "i.dic");
    EXPECT_EQ(ForwardList(index, kCat), c.cat) << c.name;
    EXPECT_EQ(ForwardList(index, kDog), c.dog) << c.name;
  }
}

TEST(DictionaryScanTest, CapitalsAreIndexedLowerCase) {
  // Both lines give the keyword of the whole alphabet in lower case, whose
  // sum is 273312, key 3339; nothing else is listed anywhere.
  ScratchDir dir;
  const std::string upper = "\xb0\xa1 [R] /ABCDEFGHIJKLMNOPQRSTUVWXYZ/\n";  // 36 bytes
  const std::string lower = "\xb0\xa1 [r] /abcdefghijklmnopqrstuvwxyz/\n";
  WriteFile(dir / "d.dic", upper + lower);
  ASSERT_EQ(RunWordixInProcess({dir / "d.dic", dir / "i.dic"}).status, 0);
  const std::string index = test::ReadFile(dir / "i.dic");
  EXPECT_EQ(ForwardList(index, 3339), (std::vector<uint32_t>{0, 36}));
  EXPECT_EQ(test::Le32(index, 4 * 9999) - test::Le32(index, 0), 6u);
}

TEST(DictionaryScanTest, ReadErrorEndsTheRun) {
  ScratchDir dir;
  WriteFile(dir / "d.dic", kCatLine);
  WriteFile(dir / "i.dic", "previous");
  test::FaultyFileSystem fs;
  fs.FailAt(test::FaultyFileSystem::kRead, 1);
  ProgramResult run = RunWordixInProcess({dir / "d.dic", dir / "i.dic"}, fs);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, Format(msg::kForwardBanner, "WORDIX", dir / "i.dic", dir / "d.dic", 2) +
                            Format(msg::kReadError, "WORDIX", dir / "d.dic"));
  EXPECT_EQ(test::ReadFile(dir / "i.dic"), "previous");
  EXPECT_EQ(test::ListDir(dir.path()), (std::vector<std::string>{"d.dic", "i.dic"}));
}

}  // namespace
}  // namespace dix
