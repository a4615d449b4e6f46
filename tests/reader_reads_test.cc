// How much of the dictionary an English lookup reads, counted through the
// file-system seam: items near each other come in one read, an item far
// from the others in a read of about its line, not a page; stop words read
// the whole dictionary once for a reader, not at every lookup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "reader/cursor.h"
#include "reader/lookup.h"
#include "reader/reader.h"
#include "tests/test_support.h"

namespace dix {
namespace {

// `n` lines "<hanzi> [gou3] /<word>/", each followed by `gap` bytes of comment lines.
std::string Lines(const std::string& word, int n, size_t gap) {
  static const std::string kComment = "# a comment line between two entries\n";
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += "\xB9\xB7 [gou3] /" + word + "/\n";  // 狗
    for (size_t filled = 0; filled < gap; filled += kComment.size()) text += kComment;
  }
  return text;
}

TEST(ReaderReadsTest, NearItemsComeInOneReadAFarOneInAboutItsLine) {
  test::ScratchDir dir;
  const std::string header = "# reads\n# counted\n";
  test::WriteFile(dir / "NUVRA.DIC", header + Lines("dog", 20, 5000) + Lines("cat", 8, 100000));
  test::ProgramResult r = test::RunProgram(test::WordixPath(), {}, dir.path());
  ASSERT_EQ(r.status, 0) << r.output;

  const struct {
    const char* word;
    size_t lines;
    long most_reads;
    uint64_t most_bytes;
  } cases[] = {
      // 20 lines over 100 KB: two windows' worth.
      {"dog", 20, 2, 2 * 64 * 1024},
      // 8 lines 100 KB apart: a read each, of the builder's read there.
      {"cat", 8, 8, 8 * 1025},
  };
  const std::string dictionary = dir / "NUVRA.DIC";
  const std::string forward = dir / "WORDIX.DIC";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    test::CountingFileSystem fs;
    std::unique_ptr<reader::Reader> opened;
    ASSERT_EQ(reader::Reader::Open(fs, dictionary.c_str(), forward.c_str(), nullptr, opened).code,
              DIX_OK);
    reader::Cursor cursor(*opened);
    const test::CountingFileSystem::Counts before = fs.Of(dictionary);
    ASSERT_EQ(reader::StartLookup(cursor, {reader::LookupQuery::Kind::kWords, c.word, DIX_RANKED}),
              DIX_OK)
        << cursor.message();
    size_t found = 0;
    dix_line line;
    while (reader::NextLine(cursor, line) == DIX_ROW) ++found;
    EXPECT_EQ(found, c.lines);
    EXPECT_LE(fs.Of(dictionary).reads - before.reads, c.most_reads);
    EXPECT_LE(fs.Of(dictionary).bytes - before.bytes, c.most_bytes);
  }
}

TEST(ReaderReadsTest, OnlyTheFirstLookupOfStopWordsReadsTheWholeDictionaryLaterOnesTheirLines) {
  test::ScratchDir dir;
  const std::string dictionary = dir / "NUVRA.DIC";
  const std::string to = "\xB5\xBD [dao4] /to/to arrive/\n";  // 到
  test::WriteFile(dictionary,
                  "# reads\n# counted\n" + Lines("dog", 4, 100000) + to + Lines("cat", 4, 100000));
  test::ProgramResult r = test::RunProgram(test::WordixPath(), {}, dir.path());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string forward = dir / "WORDIX.DIC";
  test::CountingFileSystem fs;
  std::unique_ptr<reader::Reader> opened;
  ASSERT_EQ(reader::Reader::Open(fs, dictionary.c_str(), forward.c_str(), nullptr, opened).code,
            DIX_OK);
  reader::Cursor cursor(*opened);
  const uint64_t size = opened->dictionary_size();
  const uint32_t to_line = static_cast<uint32_t>(test::ReadFile(dictionary).find(to));
  const struct {
    const char* query;
    std::vector<uint32_t> lines;
    bool whole;  // reads the whole dictionary
  } cases[] = {
      {"to", {to_line}, true},
      {"to", {to_line}, false},
      {"the", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const uint64_t before = fs.Of(dictionary).bytes;
    ASSERT_EQ(reader::StartLookup(cursor, {reader::LookupQuery::Kind::kWords, c.query, DIX_RANKED}),
              DIX_OK)
        << cursor.message();
    std::vector<uint32_t> found;
    dix_line line;
    while (reader::NextLine(cursor, line) == DIX_ROW) found.push_back(line.offset);
    EXPECT_EQ(found, c.lines);
    const uint64_t bytes = fs.Of(dictionary).bytes - before;
    if (c.whole) {
      EXPECT_GE(bytes, size);
    } else {
      EXPECT_LE(bytes, 2 * 1025u);
    }
  }
  // Changed in place since: the line the reader's table has is no answer
  // now, and a lookup (of a cursor with nothing read yet) says so rather
  // than give it.
  std::string bytes = test::ReadFile(dictionary);
  bytes.replace(to_line + bytes.substr(to_line).find("/to/"), 4, "/xo/");
  test::WriteFile(dictionary, bytes);
  reader::Cursor later(*opened);
  EXPECT_EQ(later.FindWords("to", 2, DIX_RANKED), DIX_EIO);
  EXPECT_NE(later.message().find("changed"), std::string::npos) << later.message();
}

}  // namespace
}  // namespace dix
