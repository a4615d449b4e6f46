// Keyword extraction, the stop list and the word hash of the forward builder.
#include "index_format/keywords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/extract_keywords.h"

namespace dix {
namespace {

// A GB2312 headword (two hanzi); lines reach extraction already lower-cased.
#define HW "\xd6\xd0\xb9\xfa"

struct LineCase {
  const char* name;
  std::string line;
  int word_limit;
  std::vector<std::string> expected;
};

std::vector<std::string> Extract(const std::string& line, int word_limit) {
  std::vector<std::string> keywords;
  test::ExtractKeywords(line.c_str(), static_cast<int>(line.size()), word_limit, keywords);
  return keywords;
}

class ExtractKeywordsTest : public testing::TestWithParam<LineCase> {};

TEST_P(ExtractKeywordsTest, YieldsTheKeywordsOfQualifyingSenses) {
  const LineCase& c = GetParam();
  EXPECT_EQ(Extract(c.line, c.word_limit), c.expected) << c.name;
}

const LineCase kLineCases[] = {
    {"every short sense",
     HW " [zhong1 guo2] /china/middle kingdom/\n",
     2,
     {"china", "middle", "kingdom"}},
    {"three words pass the default limit", HW " [r] /big red dog/\n", 2, {}},
    {"three words within limit three", HW " [r] /big red dog/\n", 3, {"big", "red", "dog"}},
    {"one-letter word", HW " [r] /a/\n", 2, {}},
    {"hyphen splits two words", HW " [r] /x-ray/\n", 2, {"ray"}},
    {"dotted letters are three words", HW " [r] /u.s.a./\n", 2, {}},
    {"stop word in a two-word sense", HW " [r] /beijing (abbr)/\n", 2, {"beijing"}},
    {"stop word alone in its sense", HW " [r] /abbr/\n", 2, {"abbr"}},
    {"one-word stop sense", HW " [r] /to/\n", 2, {"to"}},
    {"two stop words", HW " [r] /to go/\n", 2, {}},
    {"stop word beside a keyword", HW " [r] /of china/\n", 2, {"china"}},
    {"stop word dropped, other kept", HW " [r] /to eat/\n", 2, {"eat"}},
    {"limit one drops the two-word sense", HW " [r] /to eat/cat/\n", 1, {"cat"}},
    {"repeated word yields twice", HW " [r] /dog dog/\n", 2, {"dog", "dog"}},
    {"repeats across senses", HW " [r] /dog dog/dog/\n", 2, {"dog", "dog", "dog"}},
    {"empty sense", HW " [r] /abc//def/\n", 2, {"abc", "def"}},
    {"sense without letters", HW " [r] /abc/ 42 /def/\n", 2, {"abc", "def"}},
    {"digits separate words", HW " [r] /mp3 player/\n", 2, {"mp", "player"}},
    {"gb2312 bytes separate words",
     HW " [r] /ab\xb0\xa1"
        "cd/\n",
     2,
     {"ab", "cd"}},
    {"bytes whose low seven bits are letters separate words",
     HW " [r] /abcdefghij\xe1klmnopqrs\xfa"
        "tu/\n",
     3,
     {"abcdefghij", "klmnopqrs", "tu"}},
    {"words of eight letters and more",
     HW " [r] /abcdefgh/internationalization/abcdefghijklmnop/\n",
     2,
     {"abcdefgh", "internationalization", "abcdefghijklmnop"}},
    {"a long word running into the end is dropped",
     HW " [r] /cat/internationalization",
     2,
     {"cat"}},
    {"no closing bracket", HW " (r) /cat/dog/\n", 2, {}},
    {"bracket is the last byte", HW " [r]", 2, {}},
    {"bracket just before the line feed", HW " [r]\n", 2, {}},
    {"no slash: one sense closed by the line feed", HW " [r] abc\n", 2, {"abc"}},
    {"two words before the first slash", HW " [r] big dog /def/\n", 2, {"big", "dog", "def"}},
    {"three words before the first slash", HW " [r] big red dog /def/\n", 2, {"def"}},
    {"last sense closed by the line feed", HW " [r] /cat/dog\n", 2, {"cat", "dog"}},
    {"carriage return separates", HW " [r] /cat/dog\r\n", 2, {"cat", "dog"}},
    {"sense running into the end is dropped", HW " [r] /cat/dog", 2, {"cat"}},
    {"sense closed by slash at the very end", HW " [r] /cat/", 2, {"cat"}},
    {"reading text is never indexed", HW " [hello world] /cat/\n", 2, {"cat"}},
};

INSTANTIATE_TEST_SUITE_P(Lines, ExtractKeywordsTest, testing::ValuesIn(kLineCases));

TEST(ExtractKeywordsTest, ReplacesWhatAnEarlierLineLeft) {
  std::vector<std::string> keywords = {"stale"};
  std::string line = HW " [r] /cat/\n";
  test::ExtractKeywords(line.c_str(), static_cast<int>(line.size()), 2, keywords);
  ASSERT_EQ(keywords.size(), 1u);
  EXPECT_EQ(keywords[0], "cat");
}

// The builder's list: the same keywords from the line in capitals, in its
// own lower-cased copies, with the keys WordHash gives them.
TEST(KeywordListTest, HoldsTheKeywordsOfTheLineLowerCasedWithTheirKeys) {
  KeywordList list;
  for (const LineCase& c : kLineCases) {
    std::string line = c.line;
    for (char& b : line) b = b >= 'a' && b <= 'z' ? static_cast<char>(b - 0x20) : b;
    const std::string before = line;
    list.Extract(line.c_str(), static_cast<int>(line.size()), c.word_limit);
    std::vector<std::string> words;
    for (const Keyword& k : list) {
      words.emplace_back(k.word);
      EXPECT_EQ(k.key, WordHash(k.word, kWordKeys)) << c.name << ": " << k.word;
    }
    EXPECT_EQ(words, c.expected) << c.name;
    EXPECT_EQ(line, before) << c.name;
  }
}

TEST(KeywordListTest, ReplacesWhatAnEarlierLineLeft) {
  KeywordList list;
  const std::string first = HW " [r] /big/dog/cat/\n";
  list.Extract(first.c_str(), static_cast<int>(first.size()), 2);
  ASSERT_EQ(list.size(), 3u);
  const std::string second = HW " [r] /(abbr)/\n";
  list.Extract(second.c_str(), static_cast<int>(second.size()), 2);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.begin()->word, "abbr");
  const std::string third = HW " (r) /cat/\n";
  list.Extract(third.c_str(), static_cast<int>(third.size()), 2);
  EXPECT_EQ(list.size(), 0u);
}

TEST(MayIndexTest, RefusesExactlyTheStopWords) {
  const char* stop[] = {"in",   "on",   "of",   "at",  "by",  "it",  "be",  "is",  "am",
                        "up",   "go",   "off",  "not", "out", "all", "old", "to",  "make",
                        "down", "take", "abbr", "adv", "and", "col", "etc", "for", "giv",
                        "hon",  "one",  "pol",  "qqq", "sur", "the", "with"};
  for (const char* word : stop) EXPECT_FALSE(MayIndex(word)) << word;
  // Prefixes, extensions and near neighbours of stop words are ordinary words.
  const char* ordinary[] = {"i",     "ins", "give", "withe", "them", "then",  "abb",
                            "abbrs", "ma",  "toe",  "ones",  "offs", "takes", "tho"};
  for (const char* word : ordinary) EXPECT_TRUE(MayIndex(word)) << word;
}

// The hash computed straight from its definition: the sum over positions
// i = 1, 2, ... of (i XOR c) * (i OR c), stopping at a byte above 'z' or
// before a byte below '0', and 0 when the first byte is below '0'.
int ReferenceHash(const std::string& w, int modulus) {
  auto byte = [&](size_t i) -> unsigned { return i < w.size() ? uint8_t(w[i]) : 0u; };
  if (byte(0) < '0') return 0;
  int32_t sum = 0;
  for (size_t i = 1; i <= w.size(); ++i) {
    unsigned c = byte(i - 1);
    if (c > 'z') break;
    sum += static_cast<int32_t>((i ^ c) * (i | c));
    if (byte(i) < '0') break;
  }
  return sum % modulus;
}

TEST(WordHashTest, WorkedValues) {
  EXPECT_EQ(WordHash("abc", 9999), 8226);  // 96*97 + 96*98 + 96*99 = 28224
  EXPECT_EQ(WordHash("dog", 9999), 2603);  // 10201 + 12099 + 10300 = 32600
  EXPECT_EQ(WordHash("china", 9999), 4045);
  // A sum below the modulus is the key itself: "a" is (1^97)*(1|97).
  EXPECT_EQ(WordHash("a", 9999), 96 * 97);
}

TEST(WordHashTest, FirstByteBelowZeroGivesZero) {
  for (const char* w : {"", " abc", "-dog", "/x", "\x01z"}) EXPECT_EQ(WordHash(w, 9999), 0) << w;
  // '0' itself is not below '0'.
  EXPECT_EQ(WordHash("0", 9999), (1 ^ '0') * (1 | '0'));
}

TEST(WordHashTest, ByteRulesOnOddInputs) {
  struct Case {
    std::string word;
    int stops_after;  // bytes that enter the sum
  };
  const Case cases[] = {
      {"ab{cd", 2},       // '{' is above 'z': the sum stops before it
      {"ab\xb0\xa1", 2},  // GB2312 bytes are above 'z' too
      {"ab cd", 2},       // a byte below '0' ends the sum before it
      {"ab-cd", 2},
      {"a1B_z", 5},  // digits, capitals and '_' lie within '0'..'z'
      {"\xc8"
       "abc",
       0},  // a first byte above 'z' gives an empty sum
  };
  for (const Case& c : cases) {
    int expected = ReferenceHash(c.word.substr(0, static_cast<size_t>(c.stops_after)), 9999);
    EXPECT_EQ(WordHash(c.word, 9999), expected) << c.word;
    EXPECT_EQ(WordHash(c.word, 9999), ReferenceHash(c.word, 9999)) << c.word;
  }
  // "a1B_z" by hand: 96*97 + 51*51 + 65*67 + 91*95 + 127*127.
  EXPECT_EQ(WordHash("a1B_z", 9999), (9312 + 2601 + 4355 + 8645 + 16129) % 9999);
}

TEST(WordHashTest, MatchesTheDefinitionOnWordsOfAnyBytes) {
  // Words of letters (every keyword), of bytes from '0' to 'z', and of any
  // byte at all, of every length up to past the 16 bytes of a block.
  std::mt19937 random(4045);
  for (int round = 0; round < 20000; ++round) {
    const int kind = round % 3;
    std::string w(random() % 40, ' ');
    for (char& c : w) {
      unsigned b = kind == 0   ? 'a' + random() % 26
                   : kind == 1 ? '0' + random() % 75
                               : random() % 256;
      c = static_cast<char>(b);
    }
    ASSERT_EQ(WordHash(w, 9999), ReferenceHash(w, 9999)) << "[" << w << "]";
    // In a buffer that goes on after the word, with bytes that must not count.
    std::string buffer = w + std::string(1, static_cast<char>(random() % 256));
    while (buffer.size() < w.size() + 20) buffer += static_cast<char>('a' + random() % 26);
    ASSERT_EQ(WordHash(std::string_view(buffer).substr(0, w.size()), 9999, buffer.size()),
              ReferenceHash(w, 9999))
        << "[" << w << "] in a longer buffer";
  }
}

TEST(MayIndexTest, EveryWordOfTwoToFourLetters) {
  const std::set<std::string> stop = {
      "in",  "on",  "of",  "at",  "by",  "it",   "be",   "is",   "am",   "up",  "go",  "off",
      "not", "out", "all", "old", "to",  "make", "down", "take", "abbr", "adv", "and", "col",
      "etc", "for", "giv", "hon", "one", "pol",  "qqq",  "sur",  "the",  "with"};
  std::string w;
  auto all = [&](auto& self, size_t left) -> void {
    if (w.size() >= 2) {
      ASSERT_EQ(MayIndex(w), stop.count(w) == 0) << w;
    }
    if (left == 0) return;
    for (char c = 'a'; c <= 'z'; ++c) {
      w.push_back(c);
      self(self, left - 1);
      w.pop_back();
    }
  };
  all(all, 4);
}

TEST(WordHashTest, LongestKeywordStaysInRange) {
  // A keyword can fill almost the whole 1023-byte read.
  std::string w(1000, 'z');
  int key = WordHash(w, 9999);
  EXPECT_GE(key, 0);
  EXPECT_LT(key, 9999);
  EXPECT_EQ(key, ReferenceHash(w, 9999));
}

}  // namespace
}  // namespace dix
