// The line read of the dictionary scan: at most 1023 bytes per read, a stop
// after a line feed, and an end-of-file indicator set only by a read that
// runs out of data; and what the forward run makes of it.
#include "base/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/format.h"
#include "base/messages.h"
#include "builder/builder_values.h"
#include "builder/dictionary.h"
#include "tests/test_support.h"

namespace dix {
namespace {

using test::ForwardList;
using test::ProgramResult;
using test::RunWordixInProcess;
using test::ScratchDir;
using test::WriteFile;

/// File contents in memory, handed out at most `chunk` bytes per read, as a
/// pipe or a slow disk may; every read from byte `bad` on fails, as on a disk
/// with a bad place.
class MemoryFile : public ReadableFile {
 public:
  MemoryFile(std::string bytes, size_t chunk, size_t bad = std::string::npos)
      : bytes_(std::move(bytes)), chunk_(chunk), bad_(bad) {}
  long Read(void* buffer, size_t n) override {
    if (at_ >= bad_) return -1;
    size_t take = std::min({n, chunk_, bytes_.size() - at_, bad_ - at_});
    std::memcpy(buffer, bytes_.data() + at_, take);
    at_ += take;
    return static_cast<long>(take);
  }
  long ReadAt(uint64_t, void*, size_t) override { return -1; }
  FileInfo Info() override { return {FileKind::kRegular, bytes_.size(), 0644}; }

 private:
  std::string bytes_;
  size_t chunk_;
  size_t bad_;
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

// --- lines where the reader holds them, against a plain reader -----------

struct Piece {
  uint64_t position;  ///< position() before the read
  std::string text;
  bool eof;
  bool error;
};

bool operator==(const Piece& a, const Piece& b) {
  return a.position == b.position && a.text == b.text && a.eof == b.eof && a.error == b.error;
}

void PrintTo(const Piece& p, std::ostream* os) {
  *os << "{at " << p.position << ", " << p.text.size() << " bytes"
      << (p.text.empty() || p.text.back() != '\n' ? "" : " ending in LF") << (p.eof ? ", eof" : "")
      << (p.error ? ", error" : "") << "}";
}

/// The stream rules a byte at a time: up to `limit` bytes, stopping after a
/// feed; the read that needs a byte the file does not have ends it all.
std::vector<Piece> PlainReads(const std::string& bytes, size_t limit, size_t bad) {
  std::vector<Piece> pieces;
  size_t at = 0;
  for (;;) {
    Piece piece{at, "", false, false};
    while (piece.text.size() < limit) {
      if (at >= bad) {
        piece.error = true;
        break;
      }
      if (at == bytes.size()) {
        piece.eof = true;
        break;
      }
      const char c = bytes[at++];
      piece.text += c;
      if (c == '\n') break;
    }
    pieces.push_back(piece);
    if (piece.eof || piece.error) return pieces;
  }
}

/// Reads `n` bytes at `p`; AddressSanitizer reports any outside the buffer.
void Touch(const char* p, size_t n) {
  volatile char sink = 0;
  for (size_t i = 0; i < n; ++i) sink = static_cast<char>(sink ^ p[i]);
}

struct Reading {
  size_t limit;
  size_t read_bytes;
  size_t chunk;
  size_t readable;
};

/// The reader's lines, used as a builder uses them: read up to `readable`
/// bytes from the start, a NUL put after the line and taken away again, and
/// every byte of the line overwritten.
std::vector<Piece> ReaderReads(const std::string& bytes, const Reading& r, size_t bad) {
  MemoryFile file(bytes, r.chunk, bad);
  LineReader reader(file, r.read_bytes, r.readable);
  std::vector<Piece> pieces;
  for (;;) {
    const uint64_t position = reader.position();
    const LineReader::Line line = reader.Next(r.limit);
    pieces.push_back({position, std::string(line.text, line.length), reader.eof(), reader.error()});
    if (reader.eof() || reader.error()) return pieces;
    Touch(line.text, std::max(r.readable, line.length + 1));
    char* const end = line.text + line.length;
    const char next = *end;
    *end = '\0';
    std::fill(line.text, end, 'Z');
    *end = next;
  }
}

std::string Filler(size_t n, char c = 'x') {
  return std::string(n, c);
}

TEST(LineReaderTest, EveryLineAroundTheLimitAndTheRefillAsAPlainReader) {
  // A line of every length from nothing to twice the limit and the read
  // size, after a first line that puts it at every place in a read; with
  // and without its feed; the file read in full, in short reads and a byte
  // at a time.
  const Reading readings[] = {
      {23, 64, 1 << 20, 0}, {23, 64, 5, 40},    {23, 64, 1, 23},    {64, 23, 1 << 20, 80},
      {64, 23, 7, 0},       {1, 7, 1 << 20, 0}, {7, 1, 1 << 20, 8}, {2, 3, 2, 0},
  };
  for (const Reading& r : readings) {
    const size_t longest = 2 * std::max(r.limit, r.read_bytes) + 2;
    for (size_t first = 0; first <= r.read_bytes + 1; ++first) {
      for (size_t n = 0; n <= longest; ++n) {
        for (const char* last : {"\n", ""}) {
          const std::string bytes =
              (first > 0 ? Filler(first - 1, 'a') + "\n" : "") + Filler(n) + last + "b\n";
          ASSERT_EQ(ReaderReads(bytes, r, std::string::npos),
                    PlainReads(bytes, r.limit, std::string::npos))
              << "limit " << r.limit << ", reads of " << r.read_bytes << " (chunk " << r.chunk
              << "), first line " << first << ", then " << n << " bytes"
              << (*last ? " and LF" : "");
          const std::string no_last = bytes.substr(0, bytes.size() - 2);
          ASSERT_EQ(ReaderReads(no_last, r, std::string::npos),
                    PlainReads(no_last, r.limit, std::string::npos))
              << "limit " << r.limit << ", reads of " << r.read_bytes << " (chunk " << r.chunk
              << "), first line " << first << ", then " << n << " bytes at the end"
              << (*last ? " and LF" : "");
        }
      }
    }
  }
}

TEST(LineReaderTest, AFailedReadAnywhereAsAPlainReader) {
  // The bad place at every byte of a file of lines long and short.
  const std::string bytes = Filler(30) + "\n\n" + Filler(5) + "\n" + Filler(70) + "\n" + Filler(9);
  for (const Reading& r : {Reading{23, 64, 1 << 20, 0}, Reading{23, 16, 5, 30}}) {
    for (size_t bad = 0; bad <= bytes.size(); ++bad) {
      EXPECT_EQ(ReaderReads(bytes, r, bad), PlainReads(bytes, r.limit, bad))
          << "limit " << r.limit << ", reads of " << r.read_bytes << ", bad from " << bad;
    }
  }
}

/// A dictionary-like file of `size` bytes: lines of every kind of length,
/// NULs, CRs and high bytes among them, and no final feed.
std::string MixedLines(size_t size, unsigned seed) {
  std::string bytes;
  unsigned state = seed;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  const size_t lengths[] = {0, 1, 60, 61, 1021, 1022, 1023, 1024, 2045, 2046, 2047, 2048, 5000};
  while (bytes.size() < size) {
    const size_t n = next() % 4 == 0 ? lengths[next() % std::size(lengths)] : next() % 120;
    for (size_t i = 0; i < n; ++i) {
      const unsigned kind = next() % 64;
      bytes += kind == 0   ? '\0'
               : kind == 1 ? '\r'
               : kind < 8  ? static_cast<char>(0xA0 + kind)
                           : static_cast<char>('a' + kind % 26);
    }
    bytes += '\n';
  }
  bytes.resize(size);
  if (bytes.back() == '\n') bytes.back() = 'x';
  return bytes;
}

TEST(LineReaderTest, TheBuildersReadingsAsAPlainReader) {
  // The builders' line sizes and read size, over several reads of 64 KiB,
  // the file handed out in full and in short reads.
  const std::string bytes = MixedLines(300000, 7);
  for (size_t line_buffer : {1024, 2048}) {
    for (size_t chunk : {size_t{1} << 20, size_t{4093}, size_t{65535}}) {
      const Reading r{line_buffer - 1, 1 << 16, chunk, line_buffer + 64};
      EXPECT_EQ(ReaderReads(bytes, r, std::string::npos),
                PlainReads(bytes, r.limit, std::string::npos))
          << "line buffer " << line_buffer << ", chunk " << chunk;
      EXPECT_EQ(ReaderReads(bytes, r, 200000), PlainReads(bytes, r.limit, 200000))
          << "line buffer " << line_buffer << ", chunk " << chunk << ", bad from 200000";
    }
  }
}

/// The real disk, with every read of a file cut to `chunk` bytes.
class ShortReads : public test::PassThroughFileSystem {
 public:
  explicit ShortReads(size_t chunk) : chunk_(chunk) {}
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override {
    std::unique_ptr<ReadableFile> real = PassThroughFileSystem::OpenForReading(path);
    return real ? std::make_unique<Cut>(std::move(real), chunk_) : nullptr;
  }

 private:
  class Cut : public ReadableFile {
   public:
    Cut(std::unique_ptr<ReadableFile> real, size_t chunk) : real_(std::move(real)), chunk_(chunk) {}
    long Read(void* buffer, size_t n) override { return real_->Read(buffer, std::min(n, chunk_)); }
    long ReadAt(uint64_t offset, void* buffer, size_t n) override {
      return real_->ReadAt(offset, buffer, std::min(n, chunk_));
    }
    FileInfo Info() override { return real_->Info(); }

   private:
    std::unique_ptr<ReadableFile> real_;
    size_t chunk_;
  };
  size_t chunk_;
};

TEST(DictionaryScanTest, EveryReadAsAPlainReaderWithANulAfterIt) {
  // What a builder is handed: each read but the one that meets the end, at
  // its offset, a NUL after it, the line buffer and its slack readable; what
  // it writes over, NUL included, changes no later read. One progress line
  // per read, with the counters as they stood.
  ScratchDir dir;
  const std::string bytes = MixedLines(150000, 11);
  WriteFile(dir / "d.dic", bytes);
  for (const BuilderValues* values : {&kForwardBuilder, &kReverseBuilder}) {
    for (size_t chunk : {size_t{1} << 20, size_t{777}}) {
      ShortReads fs(chunk);
      Dictionary dictionary(fs, dir / "d.dic", *values);
      Console console(-1);
      RunCounters counters;
      std::vector<Piece> seen;
      dictionary.Scan(console, counters, [&](char* text, int length, int32_t offset) {
        EXPECT_EQ(text[length], '\0');
        Touch(text, static_cast<size_t>(values->line_buffer + kLineSlack));
        seen.push_back({static_cast<uint64_t>(offset),
                        std::string(text, static_cast<size_t>(length)), false, false});
        std::fill(text, text + length + 1, 'Z');
        counters.entries += length % 3;
      });

      std::vector<Piece> expected =
          PlainReads(bytes, static_cast<size_t>(values->line_buffer - 1), std::string::npos);
      expected.pop_back();  // the read that met the end
      std::string progress;
      int entries = 0;
      for (size_t i = 0; i < expected.size(); ++i) {
        progress += Format(msg::kProgress, entries, static_cast<int>(i));
        entries += static_cast<int>(expected[i].text.size() % 3);
      }
      EXPECT_EQ(seen, expected) << values->name << ", chunk " << chunk;
      EXPECT_TRUE(console.captured() == progress) << values->name << ", chunk " << chunk;
      EXPECT_EQ(dictionary.position(), bytes.size());
      EXPECT_EQ(counters.lines, static_cast<int32_t>(expected.size()));
    }
  }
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
  EXPECT_EQ(run.output,
            Format(msg::kForwardBanner, "WORDIX", dir / "i.dic", dir / "d.dic", 2) +
                Format(msg::kProgramLine, "WORDIX", Format(msg::kFileReadError, dir / "d.dic")));
  EXPECT_EQ(test::ReadFile(dir / "i.dic"), "previous");
  EXPECT_EQ(test::ListDir(dir.path()), (std::vector<std::string>{"d.dic", "i.dic"}));
}

}  // namespace
}  // namespace dix
