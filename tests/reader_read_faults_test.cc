// Every read a lookup makes failing in turn, as SQLite's I/O-error loops
// do: read N of the open and the lookup fails (alone, or with every read
// after it), for N = 1, 2, ... until the lookup completes. Each run must end in a read error or in
// the answer of a run without faults, never in another answer; and the reader it leaves must answer
// right once the disk is sound again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "reader/cursor.h"
#include "reader/dixread.h"
#include "reader/lookup.h"
#include "reader/pinyin_table.h"
#include "reader/reader.h"
#include "tests/test_support.h"

namespace dix {
namespace {

using test::Gb2312;

using test::FaultyFileSystem;

struct Line {
  uint32_t offset;
  int group;
  std::string bytes;
  bool operator==(const Line&) const = default;
};

struct Answer {
  int code = DIX_OK;
  std::string message;
  std::vector<Line> lines;
};

// The sample dictionary with comment lines after each entry, so that its
// lines lie further apart than one read of the reader takes in.
std::string SpreadSample() {
  const std::string sample = test::ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC");
  std::string spread;
  int line = 0;
  for (size_t at = 0; at < sample.size();) {
    const size_t end = sample.find('\n', at) + 1;
    spread += sample.substr(at, end - at);
    at = end;
    if (++line <= 2) continue;  // the header stays two lines
    for (int i = 0; i < 12 * line; ++i) spread += "# a comment line between two entries\n";
  }
  return spread;
}

// Runs a lookup on `cursor` and collects what it hands out.
using Lookup = std::function<int(reader::Cursor&)>;

Answer Collect(reader::Cursor& cursor, const Lookup& lookup) {
  Answer answer;
  answer.code = lookup(cursor);
  if (answer.code == DIX_OK) {
    dix_line line;
    int code;
    while ((code = reader::NextLine(cursor, line)) == DIX_ROW) {
      answer.lines.push_back({line.offset, line.group, std::string(line.bytes, line.available)});
    }
    if (code != DIX_DONE) answer.code = code;
  }
  if (answer.code != DIX_OK) answer.message = cursor.message();
  return answer;
}

using Kind = reader::LookupQuery::Kind;

// A lookup of the engine: `text` of `kind` with `flags`.
struct Asked {
  Kind kind;
  std::string text;
  int flags;
};
Lookup Query(Asked asked) {
  return [asked](reader::Cursor& cursor) {
    return reader::StartLookup(cursor, {asked.kind, asked.text, asked.flags});
  };
}

// A pinyin lookup as LOOKIX makes one: the table from one read of the
// dictionary, then the lookup through it.
Lookup Pinyin(const std::string& query) {
  return [query](reader::Cursor& cursor) {
    const reader::Reader& opened = cursor.reader();
    std::string bytes(opened.dictionary_size(), '\0');
    size_t got = 0;
    if (int code = cursor.Read(0, bytes.data(), bytes.size(), got)) return code;
    const reader::PinyinTable table(bytes, opened.header_end(), nullptr);
    reader::LookupQuery asked{reader::LookupQuery::Kind::kPinyin, query, DIX_EQUAL | DIX_PREFIX};
    asked.pinyin = &table;
    return reader::StartLookup(cursor, asked);
  };
}

class ReaderReadFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(dir_ / "NUVRA.DIC", SpreadSample());
    for (const char* program : {test::WordixPath(), test::HanzixPath()}) {
      test::ProgramResult r = test::RunProgram(program, {}, dir_.path());
      ASSERT_EQ(r.status, 0) << r.output;
    }
  }

  test::ScratchDir dir_;
};

struct Case {
  const char* name;
  bool reverse;
  Lookup lookup;
};
const Case kCases[] = {
    {"a word", false, Query({Kind::kWords, "great", 0})},
    {"a word, ranked", false, Query({Kind::kWords, "big", DIX_RANKED})},
    {"two words", false, Query({Kind::kWords, "to eat", DIX_RANKED})},
    {"stop words only", false, Query({Kind::kWords, "to", 0})},
    {"a hanzi, every group", true, Query({Kind::kHanzi, Gb2312("大"), DIX_ALL | DIX_HANZI_RANKED})},
    {"a word of hanzi", true, Query({Kind::kHanzi, Gb2312("电脑"), DIX_ALL})},
    {"pinyin with tones", true, Pinyin("da4")},
    {"pinyin without", true, Pinyin("dian nao")},
};

TEST_F(ReaderReadFaultsTest, EveryFailedReadIsAnErrorNeverAnotherAnswer) {
  const std::string dictionary = dir_ / "NUVRA.DIC";
  const std::string forward = dir_ / "WORDIX.DIC";
  const std::string reverse = dir_ / "HANZIX.DIC";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto open = [&](FileSystem& fs, std::unique_ptr<reader::Reader>& opened) {
      return reader::Reader::Open(fs, dictionary.c_str(), c.reverse ? nullptr : forward.c_str(),
                                  c.reverse ? reverse.c_str() : nullptr, opened);
    };
    Answer sound;
    long reads = 0;
    {
      FaultyFileSystem fs;
      std::unique_ptr<reader::Reader> opened;
      ASSERT_EQ(open(fs, opened).code, DIX_OK);
      reader::Cursor cursor(*opened);
      sound = Collect(cursor, c.lookup);
      reads = fs.calls(FaultyFileSystem::kRead);
    }
    ASSERT_EQ(sound.code, DIX_OK) << sound.message;
    ASSERT_FALSE(sound.lines.empty());
    int failed = 0;
    test::EachReadFailing(reads, [&](long at, bool sticky) {
      FaultyFileSystem fs;
      fs.FailAt(FaultyFileSystem::kRead, at, sticky);
      std::unique_ptr<reader::Reader> opened;
      const reader::Status status = open(fs, opened);
      if (status.code != DIX_OK) {
        EXPECT_EQ(status.code, DIX_EIO) << status.message;
        EXPECT_NE(status.message.find("Error reading file"), std::string::npos) << status.message;
        ++failed;
        return;
      }
      reader::Cursor cursor(*opened);
      const Answer answer = Collect(cursor, c.lookup);
      if (answer.code == DIX_OK) {
        EXPECT_EQ(answer.lines, sound.lines) << "a failed read changed the answer";
      } else {
        ++failed;
        EXPECT_EQ(answer.code, DIX_EIO) << answer.message;
        EXPECT_NE(answer.message.find("Error reading file"), std::string::npos) << answer.message;
      }
      // The reader the fault met answers right on a sound disk.
      fs.FailAt(FaultyFileSystem::kRead, 0);
      const Answer again = Collect(cursor, c.lookup);
      EXPECT_EQ(again.code, DIX_OK) << again.message;
      EXPECT_EQ(again.lines, sound.lines) << "the fault left the reader answering otherwise";
    });
    EXPECT_GT(failed, 0) << "no failed read was reported";
  }
}

TEST_F(ReaderReadFaultsTest, ADictionaryCutShortAfterTheOpenIsAReadErrorNeverAShortAnswer) {
  // The size is taken from the open file; a file that shrinks since must
  // not end the lookup early as if the missing lines were not there.
  const std::string forward = dir_ / "WORDIX.DIC";
  const std::string reverse = dir_ / "HANZIX.DIC";
  const std::string whole = test::ReadFile(dir_ / "NUVRA.DIC");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string dictionary = dir_ / "cut.dic";
    test::WriteFile(dictionary, whole);
    std::unique_ptr<reader::Reader> opened;
    ASSERT_EQ(reader::Reader::Open(RealFileSystem(), dictionary.c_str(),
                                   c.reverse ? nullptr : forward.c_str(),
                                   c.reverse ? reverse.c_str() : nullptr, opened)
                  .code,
              DIX_OK);
    reader::Cursor cursor(*opened);
    const Answer sound = Collect(cursor, c.lookup);
    ASSERT_EQ(sound.code, DIX_OK) << sound.message;
    ASSERT_FALSE(sound.lines.empty());
    // Cut where the last line found begins: a new lookup meets the cut.
    ASSERT_EQ(::truncate(dictionary.c_str(), sound.lines.back().offset), 0);
    reader::Cursor after(*opened);
    const Answer cut = Collect(after, c.lookup);
    EXPECT_EQ(cut.code, DIX_EIO) << cut.message;
    EXPECT_NE(cut.message.find("Error reading file " + dictionary), std::string::npos)
        << cut.message;
  }
}

}  // namespace
}  // namespace dix
