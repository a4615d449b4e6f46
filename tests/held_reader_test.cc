// A reader of the C API that holds its files in memory (dix_hold_in_memory)
// answers every English, Chinese and pinyin query as one that reads them,
// byte for byte, and reads its files no more once it holds them; a hold
// that fails (misuse, a read that fails, a file changed or damaged since
// the open, no memory) says why and leaves the reader answering by reads.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "reader/dixread.h"
#include "reader/dixread_files.h"
#include "tests/test_support.h"
#include "tests/under_asan.h"

namespace dix {
namespace {

using test::Gb2312;
using Handle = std::unique_ptr<dix_reader, void (*)(dix_reader*)>;

struct Query {
  const char* kind;  // "word", "hanzi" or "pinyin"
  std::string text;  // GB2312 for hanzi
  int flags;
};

const std::vector<Query>& Queries() {
  static const std::vector<Query> queries = {
      {"word", "dog", DIX_RANKED},
      {"word", "big", 0},
      {"word", "to eat", DIX_RANKED},
      {"word", "computer", DIX_RANKED},
      {"word", "good morning", DIX_RANKED},
      {"word", "to", 0},
      {"word", "go out", DIX_RANKED},
      {"word", "zzzq", 0},
      {"word", "x", 0},
      {"hanzi", Gb2312("大"), DIX_ALL | DIX_HANZI_RANKED},
      {"hanzi", Gb2312("中国"), DIX_ALL | DIX_HANZI_RANKED},
      {"hanzi", Gb2312("电脑"), DIX_ALL},
      {"hanzi", Gb2312("好"), DIX_EQUAL | DIX_PREFIX},
      {"hanzi", Gb2312("T恤"), DIX_ALL},
      {"pinyin", "da4", DIX_EQUAL | DIX_PREFIX},
      {"pinyin", "zhong1 guo2", DIX_EQUAL | DIX_PREFIX},
      {"pinyin", "ni hao", DIX_EQUAL | DIX_PREFIX},
  };
  return queries;
}

/// What the C API gives for every query on `reader`: codes, lines, messages;
/// the reads its English lookups made (of files, or of bytes in memory)
/// into *english_reads.
std::string Answers(dix_reader* reader, uint64_t* english_reads = nullptr) {
  dix_cursor* cursor = nullptr;
  if (dix_cursor_open(reader, &cursor) != DIX_OK) return "no cursor";
  std::unique_ptr<dix_cursor, void (*)(dix_cursor*)> owned(cursor, dix_cursor_close);
  std::string out;
  dix_pinyin* table = nullptr;
  out += "pinyin table " + std::to_string(dix_pinyin_open(cursor, &table)) + "\n";
  std::unique_ptr<dix_pinyin, void (*)(dix_pinyin*)> pinyin(table, dix_pinyin_close);
  for (const Query& q : Queries()) {
    const std::string kind = q.kind;
    const uint64_t reads = dix_cursor_reads(cursor);
    int code;
    if (kind == "word") {
      code = dix_find_words(cursor, q.text.data(), q.text.size(), DIX_DEFAULT_WORD_LIMIT, q.flags);
    } else if (kind == "hanzi") {
      code = dix_find_hanzi(cursor, q.text.data(), q.text.size(), q.flags);
    } else {
      code = dix_find_pinyin(cursor, table, q.text.data(), q.text.size(), q.flags);
    }
    out += kind + " " + q.text + ": " + std::to_string(code) + "\n";
    dix_line line;
    int next = code;
    while (code == DIX_OK && (next = dix_next(cursor, &line)) == DIX_ROW) {
      out += std::to_string(line.offset) + " " + std::to_string(line.group) + " ";
      out.append(line.bytes, line.available);
    }
    if (kind == "word" && english_reads != nullptr) {
      *english_reads += dix_cursor_reads(cursor) - reads;
    }
    if (code != DIX_OK) {
      out += std::string(dix_cursor_errmsg(cursor)) + "\n";
      continue;
    }
    out += "end " + std::to_string(next) + "\n";
  }
  return out;
}

/// A reader of the set in `dir` whose files are opened through `fs`.
Handle OpenThrough(FileSystem& fs, const test::ScratchDir& dir) {
  const auto named = [&](const char* name) {
    const std::string path = dir / name;
    return reader::NamedFile{fs.OpenForReading(path), path};
  };
  dix_reader* raw = nullptr;
  const int code =
      reader::OpenHandle(named("NUVRA.DIC"), named("WORDIX.DIC"), named("HANZIX.DIC"), &raw);
  EXPECT_EQ(code, DIX_OK) << dix_errmsg(raw);
  return Handle(raw, dix_close);
}

/// Builds both indexes of the dictionary `text` in `dir`.
void BuildSet(const test::ScratchDir& dir, const std::string& text) {
  test::WriteFile(dir / "NUVRA.DIC", text);
  for (const char* program : {test::WordixPath(), test::HanzixPath()}) {
    const test::ProgramResult r = test::RunProgram(program, {}, dir.path());
    ASSERT_EQ(r.status, 0) << r.output;
  }
}

/// The answers with and without the hold are the same, and the held
/// reader's lookups read nothing through the seam.
void ExpectSameAnswersHeld(const test::ScratchDir& dir) {
  test::CountingFileSystem fs;
  Handle by_reads = OpenThrough(fs, dir);
  Handle held = OpenThrough(fs, dir);
  ASSERT_TRUE(by_reads && held);
  ASSERT_EQ(dix_hold_in_memory(held.get(), DIX_DEFAULT_WORD_LIMIT), DIX_OK)
      << dix_errmsg(held.get());
  const std::string expected = Answers(by_reads.get());
  const auto reads = [&] {
    long n = 0;
    for (const auto& [path, counts] : fs.counts()) n += counts.reads;
    return n;
  };
  const long before = reads();
  uint64_t english_reads = 0;
  const std::string got = Answers(held.get(), &english_reads);
  EXPECT_EQ(reads(), before) << "a held reader read its files";
  EXPECT_EQ(got, expected);
  // English lines come from the keyword table: no list of the index is
  // read, not even from memory, and so no hash collision.
  EXPECT_EQ(english_reads, 0u);
  // Each query found something somewhere: the comparison is not of errors.
  EXPECT_NE(expected.find("end 101"), std::string::npos);
}

TEST(HeldReaderTest, AnswersAsTheReadsPathWithoutReadingOnTheSample) {
  test::ScratchDir dir;
  BuildSet(dir, test::ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC"));
  ExpectSameAnswersHeld(dir);
}

#ifdef DIX_DICCONV_PATH
TEST(HeldReaderTest, AnswersAsTheReadsPathWithoutReadingOnCcCedict) {
  const char* home = std::getenv("HOME");
  const std::string source = std::string(home != nullptr ? home : "") + "/.cache/dix/cedict_ts.u8";
  if (!test::Exists(source)) GTEST_SKIP() << "no " << source << " (scripts/fetch-cedict gets it)";
  test::ScratchDir dir;
  ASSERT_EQ(test::RunProgram(DIX_DICCONV_PATH, {source, "NUVRA.DIC"}, dir.path()).status, 0);
  for (const char* program : {test::WordixPath(), test::HanzixPath()}) {
    ASSERT_EQ(test::RunProgram(program, {}, dir.path()).status, 0);
  }
  ExpectSameAnswersHeld(dir);
}
#endif

class HeldReaderErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildSet(dir_, test::ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC"));
    fs_ = std::make_unique<test::PassThroughFileSystem>();
    Handle sound = OpenThrough(*fs_, dir_);
    sound_ = Answers(sound.get());
  }

  test::ScratchDir dir_;
  std::unique_ptr<FileSystem> fs_;
  std::string sound_;
};

// `at` of `file` overwritten with `bytes`, in place.
void Overwrite(const std::string& file, long at, const std::string& bytes) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(HeldReaderErrorsTest, AFailedHoldSaysWhyAndTheReaderAnswersOnByReads) {
  EXPECT_EQ(dix_hold_in_memory(nullptr, DIX_DEFAULT_WORD_LIMIT), DIX_EMISUSE);
  {
    dix_reader* failed = nullptr;
    EXPECT_EQ(dix_open((dir_ / "none").c_str(), (dir_ / "WORDIX.DIC").c_str(), nullptr, &failed),
              DIX_EOPEN);
    Handle owned(failed, dix_close);
    EXPECT_EQ(dix_hold_in_memory(failed, DIX_DEFAULT_WORD_LIMIT), DIX_EMISUSE);
    EXPECT_EQ(dix_errcode(failed), DIX_EOPEN) << "the open's message was lost";
  }
  const std::string dictionary = dir_ / "NUVRA.DIC";
  const std::string forward = dir_ / "WORDIX.DIC";
  const struct Case {
    const char* name;
    std::function<int(dix_reader*)> hold;  // makes the hold fail, returns its code
    int code;
    const char* said;
  } cases[] = {
      {"a word limit of 0", [](dix_reader* r) { return dix_hold_in_memory(r, 0); }, DIX_EMISUSE,
       "word limit"},
      {"a word limit of 32768", [](dix_reader* r) { return dix_hold_in_memory(r, 32768); },
       DIX_EMISUSE, "word limit"},
      {"a cursor open",
       [](dix_reader* r) {
         dix_cursor* c = nullptr;
         dix_cursor_open(r, &c);
         const int code = dix_hold_in_memory(r, DIX_DEFAULT_WORD_LIMIT);
         dix_cursor_close(c);
         return code;
       },
       DIX_EMISUSE, "cursors open"},
      {"held twice",
       [](dix_reader* r) {
         if (dix_hold_in_memory(r, DIX_DEFAULT_WORD_LIMIT) != DIX_OK) return -1;
         return dix_hold_in_memory(r, DIX_DEFAULT_WORD_LIMIT);
       },
       DIX_EMISUSE, "already"},
      {"the dictionary cut short since the open",
       [&](dix_reader* r) {
         const std::string text = test::ReadFile(dictionary);
         test::WriteFile(dictionary, text.substr(0, text.size() - 1));
         const int code = dix_hold_in_memory(r, DIX_DEFAULT_WORD_LIMIT);
         test::WriteFile(dictionary, text);
         return code;
       },
       DIX_EIO, "changed since it was opened"},
      {"an offset table changed since the open",
       [&](dix_reader* r) {
         // A table entry moved by an item: a sound structure, not the
         // table the open read.
         const std::string text = test::ReadFile(forward);
         const auto entry = [&](size_t k) {
           uint32_t v = 0;
           for (int i = 3; i >= 0; --i) v = v * 256 + static_cast<uint8_t>(text[4 * k + i]);
           return v;
         };
         size_t k = 1;
         while (entry(k + 1) - entry(k) < 3) ++k;
         const uint32_t moved = entry(k) + 3;
         Overwrite(
             forward, static_cast<long>(4 * k),
             std::string{static_cast<char>(moved & 0xFF), static_cast<char>(moved >> 8 & 0xFF),
                         static_cast<char>(moved >> 16 & 0xFF), static_cast<char>(moved >> 24)});
         const int code = dix_hold_in_memory(r, DIX_DEFAULT_WORD_LIMIT);
         test::WriteFile(forward, text);
         return code;
       },
       DIX_EIO, "changed since it was opened"},
      {"a keyword changed since the open, the size kept",
       [&](dix_reader* r) {
         // The index lists no line under the new word's key: a lookup
         // through it would not find the line.
         const std::string text = test::ReadFile(dictionary);
         const size_t at = text.find("/big/");
         if (at == std::string::npos) return -1;
         Overwrite(dictionary, static_cast<long>(at), "/bgi/");
         const int code = dix_hold_in_memory(r, DIX_DEFAULT_WORD_LIMIT);
         test::WriteFile(dictionary, text);
         return code;
       },
       DIX_EDAMAGED, "does not list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle reader = OpenThrough(*fs_, dir_);
    ASSERT_TRUE(reader);
    EXPECT_EQ(c.hold(reader.get()), c.code);
    EXPECT_NE(std::string(dix_errmsg(reader.get())).find(c.said), std::string::npos)
        << dix_errmsg(reader.get());
    EXPECT_EQ(Answers(reader.get()), sound_);
  }
}

TEST_F(HeldReaderErrorsTest, EachReadOfTheHoldFailingIsAnErrorNeverAnotherAnswer) {
  using test::FaultyFileSystem;
  long opened = 0;
  long reads = 0;
  {
    FaultyFileSystem fs;
    Handle reader = OpenThrough(fs, dir_);
    opened = fs.calls(FaultyFileSystem::kRead);
    ASSERT_EQ(dix_hold_in_memory(reader.get(), DIX_DEFAULT_WORD_LIMIT), DIX_OK);
    reads = fs.calls(FaultyFileSystem::kRead) - opened;
  }
  ASSERT_GE(reads, 3) << "a read of each file";
  test::EachReadFailing(reads, [&](long at, bool sticky) {
    FaultyFileSystem fs;
    Handle reader = OpenThrough(fs, dir_);
    fs.FailAt(FaultyFileSystem::kRead, opened + at, sticky);
    EXPECT_EQ(dix_hold_in_memory(reader.get(), DIX_DEFAULT_WORD_LIMIT), DIX_EIO);
    EXPECT_NE(std::string(dix_errmsg(reader.get())).find("Error reading file"), std::string::npos)
        << dix_errmsg(reader.get());
    // On a sound disk again: the reader answers by reads, then held.
    fs.FailAt(FaultyFileSystem::kRead, 0);
    EXPECT_EQ(Answers(reader.get()), sound_);
    EXPECT_EQ(dix_hold_in_memory(reader.get(), DIX_DEFAULT_WORD_LIMIT), DIX_OK);
    EXPECT_EQ(dix_errcode(reader.get()), DIX_OK);
    EXPECT_EQ(Answers(reader.get()), sound_);
  });
}

#ifndef DIX_UNDER_ASAN
/// Where the blocks go, so that the compiler cannot leave the calls out.
void* volatile taken;

TEST_F(HeldReaderErrorsTest, AHoldWithoutMemoryIsRefusedAndTheReaderAnswersOn) {
  Handle reader = OpenThrough(*fs_, dir_);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Every block the heap can give taken, in a chain through the blocks
    // themselves, under a bounded address space; given back after the hold.
    struct rlimit limit;
    ::getrlimit(RLIMIT_AS, &limit);
    struct rlimit bounded = {static_cast<rlim_t>(1) << 34, limit.rlim_max};
    ::setrlimit(RLIMIT_AS, &bounded);
    void* chain = nullptr;
    for (size_t size = static_cast<size_t>(1) << 30; size >= sizeof(void*); size /= 2) {
      for (void* block = std::malloc(size); block != nullptr; block = std::malloc(size)) {
        *static_cast<void**>(block) = chain;
        chain = block;
      }
    }
    taken = chain;
    const int code = dix_hold_in_memory(reader.get(), DIX_DEFAULT_WORD_LIMIT);
    while (chain != nullptr) {
      void* next = *static_cast<void**>(chain);
      std::free(chain);
      chain = next;
    }
    if (code != DIX_ENOMEM) ::_exit(10 + code);
    if (Answers(reader.get()) != sound_) ::_exit(2);
    if (dix_hold_in_memory(reader.get(), DIX_DEFAULT_WORD_LIMIT) != DIX_OK) ::_exit(3);
    ::_exit(Answers(reader.get()) == sound_ ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  // 10 + the hold's code when it was not DIX_ENOMEM; 2 to 4 a wrong answer
  // or hold after the memory came back.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
}  // namespace dix
