// A reader that holds its dictionary in memory (LOOKIXD's: the keywords'
// reads in a table made at open) answers every English lookup as a reader
// that finds the lines through the index with a few reads: the same lines,
// in the same order, with the same groups, or the same error. Asked for
// every word of the dictionary and pairs of words that stand together, on
// a made-up dictionary with the index's hash collisions and long lines,
// and on CC-CEDICT when it is at hand.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory_file.h"
#include "index_format/keywords.h"
#include "reader/dixread.h"
#include "reader/dixread_files.h"
#include "tests/dictionary_generator.h"
#include "tests/test_support.h"

namespace dix {
namespace {

using test::ReadFile;
using test::RunProgram;
using test::ScratchDir;
using test::WriteFile;

using Handle = std::unique_ptr<dix_reader, void (*)(dix_reader*)>;
using CursorHandle = std::unique_ptr<dix_cursor, void (*)(dix_cursor*)>;

/// What a lookup gives: its code, then each line's offset, group and bytes.
std::string Answer(dix_cursor* cursor, const std::string& query) {
  const int code =
      dix_find_words(cursor, query.data(), query.size(), kDefaultWordLimit, DIX_RANKED);
  std::string answer = std::to_string(code) + "\n";
  if (code != DIX_OK) return answer + dix_cursor_errmsg(cursor) + "\n";
  dix_line line;
  int next;
  while ((next = dix_next(cursor, &line)) == DIX_ROW) {
    answer += std::to_string(line.offset) + " " + std::to_string(line.group) + " ";
    answer.append(line.bytes, line.available);
  }
  return answer + "end " + std::to_string(next) + "\n";
}

/// Every letter run of the dictionary's lines, lower-cased, and every two
/// that stand next to each other in a line.
std::vector<std::string> Queries(const std::string& dictionary) {
  std::set<std::string> queries;
  std::string last;
  for (size_t at = 0; at < dictionary.size();) {
    if (dictionary[at] == '\n') last.clear();
    if (!std::isalpha(static_cast<unsigned char>(dictionary[at]))) {
      ++at;
      continue;
    }
    std::string word;
    for (; at < dictionary.size() && std::isalpha(static_cast<unsigned char>(dictionary[at]));
         ++at) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(dictionary[at])));
    }
    queries.insert(word);
    if (!last.empty()) queries.insert(last + " " + word);
    last = word;
  }
  return {queries.begin(), queries.end()};
}

/// Asks both readers of the set in `dir` every query of its dictionary.
void ExpectSameAnswers(const ScratchDir& dir) {
  const std::string dictionary = dir / "NUVRA.DIC";
  const std::string forward = dir / "WORDIX.DIC";
  dix_reader* raw = nullptr;
  ASSERT_EQ(dix_open(dictionary.c_str(), forward.c_str(), nullptr, &raw), DIX_OK);
  Handle reads(raw, dix_close);

  auto bytes = std::make_shared<const std::string>(ReadFile(dictionary));
  auto index = std::make_shared<const std::string>(ReadFile(forward));
  ASSERT_EQ(reader::OpenHandle({ReadableBytes(bytes), dictionary},
                               reader::NamedFile{ReadableBytes(index), forward}, std::nullopt, &raw,
                               *bytes),
            DIX_OK);
  Handle memory(raw, dix_close);
  ASSERT_EQ(reader::MakeKeywordTable(memory.get(), kDefaultWordLimit), DIX_OK);

  dix_cursor* c = nullptr;
  ASSERT_EQ(dix_cursor_open(reads.get(), &c), DIX_OK);
  CursorHandle by_reads(c, dix_cursor_close);
  ASSERT_EQ(dix_cursor_open(memory.get(), &c), DIX_OK);
  CursorHandle in_memory(c, dix_cursor_close);

  const std::vector<std::string> queries = Queries(*bytes);
  long found = 0;
  int differing = 0;
  for (const std::string& query : queries) {
    const std::string expected = Answer(by_reads.get(), query);
    const std::string got = Answer(in_memory.get(), query);
    if (expected.rfind("0\n", 0) == 0 && expected.size() > 8) ++found;
    if (got != expected && ++differing <= 5) {
      ADD_FAILURE() << "query \"" << query << "\": in memory\n"
                    << got.substr(0, 2000) << "\nby reads\n"
                    << expected.substr(0, 2000);
    }
  }
  EXPECT_EQ(differing, 0) << " of " << queries.size() << " queries";
  // Most words are keywords that find lines.
  EXPECT_GT(found, static_cast<long>(queries.size() / 4));
}

TEST(MemoryReaderTest, AnswersAsTheIndexOnAMadeUpDictionary) {
  test::DictionaryShape shape;
  shape.entries = 6000;
  shape.vocabulary = 3000;
  shape.max_senses = 4;
  shape.max_sense_words = 3;
  std::string text = test::GenerateDictionary(shape);
  // Long lines, read by the builder in pieces: a word in more than one
  // piece, the query's words in different pieces or both only in a later
  // one; and a last line without its line feed.
  std::string senses;
  for (int i = 0; i < 160; ++i)
    senses.append("/").append(test::GeneratedWord(i % 40)).append(" lantern/");
  text += test::Hanzi(7) + test::Hanzi(8) + " [deng1] " + senses + "\n";
  // The builder's second read of this line starts with a hanzi, as an
  // entry: it is indexed too.
  std::string start = test::Hanzi(9) + " [deng2] /lantern/";
  start.append(1022 - start.size(), 'x');
  start += '/';
  text += start + test::Hanzi(11) + " [deng4] /lantern harbour/\n";
  text += test::Hanzi(10) + " [deng3] /the lantern/to be/all of it/";
  ScratchDir dir;
  WriteFile(dir / "NUVRA.DIC", text);
  ASSERT_EQ(RunProgram(test::WordixPath(), {}, dir.path()).status, 0);
  ExpectSameAnswers(dir);
}

#ifdef DIX_DICCONV_PATH
TEST(MemoryReaderTest, AnswersAsTheIndexOnCcCedict) {
  const char* home = std::getenv("HOME");
  const std::string source = std::string(home != nullptr ? home : "") + "/.cache/dix/cedict_ts.u8";
  if (!test::Exists(source)) GTEST_SKIP() << "no " << source << " (scripts/fetch-cedict gets it)";
  ScratchDir dir;
  ASSERT_EQ(RunProgram(DIX_DICCONV_PATH, {source, "NUVRA.DIC"}, dir.path()).status, 0);
  ASSERT_EQ(RunProgram(test::WordixPath(), {}, dir.path()).status, 0);
  ExpectSameAnswers(dir);
}
#endif

}  // namespace
}  // namespace dix
