// The keyword set behind English suggestions: the words the forward index
// holds, compared with an independent scan, and the suggestions made from
// them through the C API.
#include "reader/keyword_set.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "reader/dixread.h"
#include "tests/dictionary_generator.h"
#include "tests/independent_scan.h"
#include "tests/test_support.h"

namespace dix {
namespace {

// Each keyword of `dictionary` and the number of lines that hold it, as an
// independent scan of the forward builder's reads finds them.
std::map<std::string, uint32_t> ScannedKeywords(const std::string& dictionary, int limit) {
  std::map<std::string, uint32_t> lines;
  for (const test::ScannedLine& line : test::ScanLines(dictionary)) {
    std::set<std::string> words;
    for (size_t at = 0; at < line.text.size(); at += 1023) {
      std::string_view read = line.text.substr(at, 1023);
      if (!test::Taken(read, 1023)) break;
      if (static_cast<unsigned char>(read[0]) <= 0xA0) continue;
      for (const std::string& w : test::KeywordsOf(read, limit)) words.insert(w);
    }
    for (const std::string& w : words) ++lines[w];
  }
  return lines;
}

std::map<std::string, uint32_t> Held(const reader::KeywordSet& set) {
  std::map<std::string, uint32_t> held;
  for (uint32_t i = 0; i < set.size(); ++i) held[set.word(i)] = set.lines(i);
  return held;
}

std::string Sample() {
  return test::ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC");
}

TEST(KeywordSetTest, HoldsTheKeywordsAScanFindsWithTheirLineCounts) {
  test::DictionaryShape shape;
  shape.entries = 3000;
  shape.vocabulary = 2500;
  shape.max_sense_words = 3;
  std::string generated = test::GenerateDictionary(shape);
  // A line longer than a read: its second read starts with a hanzi, so the
  // builder takes it as an entry line of its own; the third does not.
  std::string second = test::Hanzi(5) + " [x] /secondpiece/";
  std::string third = "x [x] /thirdpiece/";
  std::string longer = test::Hanzi(3) + " [x] /firstpiece/" + std::string(1023, ' ');
  longer.resize(1023);
  std::string next = second + std::string(1023 - second.size(), ' ');
  generated += longer + next + third + "\n";
  // A last line without a line feed is not read at all.
  generated += test::Hanzi(7) + " [x] /unended/";
  for (const std::string& dictionary : {Sample(), generated}) {
    for (int limit : {1, 2, 3}) {
      const reader::KeywordSet set(dictionary, limit);
      EXPECT_EQ(Held(set), ScannedKeywords(dictionary, limit)) << "limit " << limit;
    }
  }
  const std::map<std::string, uint32_t> held = Held(reader::KeywordSet(generated, 2));
  EXPECT_EQ(held.count("firstpiece"), 1u);
  EXPECT_EQ(held.count("secondpiece"), 1u);
  EXPECT_EQ(held.count("thirdpiece"), 0u);
  EXPECT_EQ(held.count("unended"), 0u);
}

class SuggestTest : public ::testing::Test {
 protected:
  void Open(const std::string& dictionary) {
    test::WriteFile(dir_ / "NUVRA.DIC", dictionary);
    ASSERT_EQ(test::RunProgram(test::WordixPath(), {}, dir_.path()).status, 0);
    ASSERT_EQ(
        dix_open((dir_ / "NUVRA.DIC").c_str(), (dir_ / "WORDIX.DIC").c_str(), nullptr, &reader_),
        DIX_OK);
    ASSERT_EQ(dix_cursor_open(reader_, &cursor_), DIX_OK);
    ASSERT_EQ(dix_keywords_open(cursor_, DIX_DEFAULT_WORD_LIMIT, &set_), DIX_OK);
  }
  void TearDown() override {
    dix_keywords_close(set_);
    dix_cursor_close(cursor_);
    dix_close(reader_);
  }

  std::vector<std::string> Suggest(const std::string& word, int kind, size_t most = 50) {
    std::vector<const char*> words(most);
    size_t found = 0;
    const int code = dix_suggest(set_, word.data(), word.size(), kind, words.data(), most, &found);
    if (code != DIX_OK) return {"error " + std::to_string(code)};
    return std::vector<std::string>(words.begin(), words.begin() + std::min(found, most));
  }

  test::ScratchDir dir_;
  dix_reader* reader_ = nullptr;
  dix_cursor* cursor_ = nullptr;
  dix_keywords* set_ = nullptr;
};

using Words = std::vector<std::string>;

TEST_F(SuggestTest, EveryKeywordOfTheSetIsFoundThroughTheIndex) {
  Open(Sample());
  const size_t count = dix_keywords_count(set_);
  ASSERT_GT(count, 50u);
  size_t listed = 0;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    for (const std::string& word : Suggest(std::string(1, letter), DIX_SUGGEST_PREFIX, count)) {
      ++listed;
      ASSERT_EQ(dix_find_words(cursor_, word.data(), word.size(), DIX_DEFAULT_WORD_LIMIT, 0),
                DIX_OK)
          << word;
      dix_line line;
      EXPECT_EQ(dix_next(cursor_, &line), DIX_ROW) << word << " is suggested but not found";
    }
  }
  EXPECT_EQ(listed, count);
}

// Made-up entries, a hanzi per line, whose senses spell words near each
// other.
std::string SuggestDictionary() {
  const char* const senses[] = {
      "/computer/", "/computer/", "/computer/CL:x/", "/to compute/", "/company/",
      "/company/",  "/dog/",      "/dog/",           "/dig/",        "/dug/",
      "/dogs/",     "/to do/",    "/god/",           "/the/",        "/the great wall/",
      "/colour/",   "/color/",    "/color/",         "/which/",      "/rich/",
      "/rich/",     "/address/",  "/dress/",         "/dress/",
  };
  std::string dictionary = "# suggest test\n# made here\n";
  int slot = 0;
  for (const char* sense : senses) dictionary += test::Hanzi(slot++) + " [x1] " + sense + "\n";
  return dictionary;
}

TEST_F(SuggestTest, SuggestionsAreTheWordsAnEditAwayOrThatBeginWithTheWord) {
  Open(SuggestDictionary());
  const struct {
    const char* word;
    int kind;
    Words words;
  } cases[] = {
      {"compter", DIX_SUGGEST_NEAR, {"computer"}},    // a letter left out
      {"comptuer", DIX_SUGGEST_NEAR, {"computer"}},   // two letters swapped
      {"computor", DIX_SUGGEST_NEAR, {"computer"}},   // a letter changed
      {"computers", DIX_SUGGEST_NEAR, {"computer"}},  // a letter added
      {"computer", DIX_SUGGEST_NEAR, {"compute"}},    // not itself
      // A letter left out or two swapped before a letter changed or added,
      // however many more lines hold the word; god is two edits away.
      {"dog", DIX_SUGGEST_NEAR, {"dogs", "dig", "do", "dug"}},
      {"wich", DIX_SUGGEST_NEAR, {"which", "rich"}},
      {"adress", DIX_SUGGEST_NEAR, {"address", "dress"}},
      {"rcih", DIX_SUGGEST_NEAR, {"rich"}},
      {"odg", DIX_SUGGEST_NEAR, {"dog"}},
      {"colour", DIX_SUGGEST_NEAR, {"color"}},
      {"COLOUR", DIX_SUGGEST_NEAR, {"color"}},
      {"xyzzy", DIX_SUGGEST_NEAR, {}},
      // Ranked: the words more lines hold first, then alphabetically.
      {"comp", DIX_SUGGEST_PREFIX, {"computer", "company", "compute"}},
      {"do", DIX_SUGGEST_PREFIX, {"dog", "do", "dogs"}},
      {"computer", DIX_SUGGEST_PREFIX, {"computer"}},
      {"dog", DIX_SUGGEST_EXACT, {"dog"}},
      {"the", DIX_SUGGEST_EXACT, {"the"}},  // alone in a sense, so indexed
      {"wall", DIX_SUGGEST_EXACT, {}},      // only in a sense of three words
      {"to", DIX_SUGGEST_EXACT, {}},        // a stop word with another word
      {"great wall", DIX_SUGGEST_PREFIX, {"error " + std::to_string(DIX_EQUERY)}},
      {"", DIX_SUGGEST_PREFIX, {"error " + std::to_string(DIX_EQUERY)}},
      {"d\xC3\xB6g", DIX_SUGGEST_NEAR, {"error " + std::to_string(DIX_EQUERY)}},
  };
  for (const auto& c : cases) EXPECT_EQ(Suggest(c.word, c.kind), c.words) << c.word;
}

TEST_F(SuggestTest, AShortListSaysHowManyThereAre) {
  Open(SuggestDictionary());
  const char* words[1] = {nullptr};
  size_t found = 0;
  ASSERT_EQ(dix_suggest(set_, "comp", 4, DIX_SUGGEST_PREFIX, words, 1, &found), DIX_OK);
  EXPECT_EQ(found, 3u);
  EXPECT_STREQ(words[0], "computer");
  EXPECT_EQ(dix_suggest(set_, "comp", 4, 7, words, 1, &found), DIX_EMISUSE);
  EXPECT_EQ(dix_suggest(nullptr, "comp", 4, DIX_SUGGEST_PREFIX, words, 1, &found), DIX_EMISUSE);
  EXPECT_EQ(dix_suggest(set_, "comp", 4, DIX_SUGGEST_PREFIX, nullptr, 1, &found), DIX_EMISUSE);
  dix_keywords* other = set_;
  EXPECT_EQ(dix_keywords_open(cursor_, 0, &other), DIX_EMISUSE);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
}  // namespace dix
