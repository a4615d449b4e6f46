// Keyword extraction on bitmaps, against the extraction steps done a byte at
// a time, on generated lines: every byte value, every length around the
// widths the bitmaps are made in, NULs inside lines, senses that run into
// the end of the text, and bytes after the end that must not count. Both
// ways in -- the list of views into a lower-cased line, and the builder's
// KeywordList, which lower-cases and hashes as it goes -- and every lane
// kind on every machine that has it; the byte-at-a-time lanes run
// everywhere.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "index_format/keywords.h"
#include "index_format/lower_case.h"
#include "index_format/sense_masks.h"
#include "tests/extract_keywords.h"

namespace dix {
namespace {

bool Letter(unsigned char b) {
  return b >= 'a' && b <= 'z';
}

// The extraction steps, one byte at a time, as plainly as they are said.
std::vector<std::string> Reference(const std::string& line, int word_limit) {
  const auto* t = reinterpret_cast<const unsigned char*>(line.c_str());
  const int L = static_cast<int>(std::strlen(line.c_str()));
  std::vector<std::string> out;
  int c = -1;
  for (int p = 1; p < L; ++p) {
    if (t[p] == ']') {
      c = p + 1;
      break;
    }
  }
  if (c < 0 || c >= L) return out;
  for (;;) {
    const int s = c;
    int p = c;
    if (t[p] == '/') ++p;
    if (t[p] == '\n') return out;
    int n = 0;
    for (;;) {
      if (t[p] == '/' || t[p] == '\n') break;
      while (t[p] != 0 && t[p] != '/' && t[p] != '\n' && !Letter(t[p])) ++p;
      if (t[p] == 0) return out;  // the sense is not closed
      if (t[p] == '/' || t[p] == '\n') break;
      while (Letter(t[p])) ++p;
      ++n;
      if (t[p] == 0) return out;
      if (t[p] == '/') break;
    }
    const int e = p;
    if (n <= word_limit) {
      for (int h = s;;) {
        while (h < e && !Letter(t[h])) ++h;
        if (h >= e) break;
        int m = h;
        while (Letter(t[m])) ++m;
        std::string word(line, static_cast<size_t>(h), static_cast<size_t>(m - h));
        if (word.size() >= 2 && (n == 1 || MayIndex(word))) out.push_back(word);
        h = m + 1;
        if (h >= e) break;
      }
    }
    c = e;
    if (c >= L) return out;
  }
}

std::vector<std::string> Extracted(MaskLanes lanes, const std::string& buffer, int length,
                                   int word_limit, int readable) {
  std::vector<std::string> keywords;
  test::ExtractKeywordsWith(lanes, buffer.data(), length, word_limit, keywords, readable);
  return keywords;
}

// The key of a keyword (letters alone), summed as the hash is defined.
int KeyOfLetters(const std::string& word) {
  int32_t sum = 0;
  for (size_t i = 1; i <= word.size(); ++i) {
    const int c = static_cast<unsigned char>(word[i - 1]);
    sum += static_cast<int32_t>((i ^ c) * (i | c));
  }
  return sum % kWordKeys;
}

struct Found {
  std::vector<std::string> words;
  std::vector<int> keys;
  bool operator==(const Found&) const = default;
};

// What a KeywordList must hold for `line`: the reference's keywords of the
// lower-cased line, with their keys.
Found ExpectedList(const std::string& line, int word_limit) {
  std::string lowered = line;
  LowerCase(lowered.data(), static_cast<int>(lowered.size()));
  Found found{Reference(lowered, word_limit), {}};
  for (const std::string& word : found.words) found.keys.push_back(KeyOfLetters(word));
  return found;
}

// A KeywordList's keywords of the `length` bytes at `text`, checking that
// the text is left as it was.
Found Listed(MaskLanes lanes, KeywordList& list, const char* text, int length, int word_limit,
             int readable) {
  const std::string before(text, static_cast<size_t>(readable > length ? readable : length + 1));
  list.ExtractWith(lanes, text, length, word_limit, readable);
  EXPECT_EQ(std::string(text, before.size()), before) << "the text was written to";
  Found found;
  for (const Keyword& k : list) {
    found.words.emplace_back(k.word);
    found.keys.push_back(k.key);
  }
  EXPECT_EQ(found.words.size(), list.size());
  return found;
}

// Bytes that make senses and words, and now and then any byte at all.
unsigned char RandomByte(std::mt19937& random) {
  static const char kShapes[] = "abcxyzabcdeto/ / //\n  ]-.'0(ABCZTO\t";
  if (random() % 5 == 0) return static_cast<unsigned char>(random() % 255 + 1);
  return static_cast<unsigned char>(kShapes[random() % (sizeof kShapes - 1)]);
}

std::vector<MaskLanes> AllLanes() {
  std::vector<MaskLanes> lanes;
  for (MaskLanes l : {MaskLanes::kScalar, MaskLanes::kSse2}) {
    if (LanesAvailable(l)) lanes.push_back(l);
  }
  return lanes;
}

// Compares every lane kind with the reference on `line`, read exactly and
// from a buffer that goes on after the line with bytes of its own; the
// views of the lower-cased line as `line` is, and a KeywordList as well on
// `line` itself (NUL-terminated at `length` bytes, NULs inside it too) --
// read exactly from a buffer of its size, which the sanitizers guard, and
// with every room after it from a byte to past a bitmap word.
void ExpectSame(const std::string& line, int word_limit, std::mt19937& random, KeywordList& list) {
  const std::vector<std::string> expected = Reference(line, word_limit);
  const Found expected_list = ExpectedList(line, word_limit);
  const int length = static_cast<int>(line.size());
  const int text_length = static_cast<int>(std::strlen(line.c_str()));
  std::string padded = line.substr(0, static_cast<size_t>(text_length)) + '\0';
  for (int i = 0; i < 80; ++i) padded += static_cast<char>(RandomByte(random));
  for (MaskLanes lanes : AllLanes()) {
    const char* name = lanes == MaskLanes::kSse2 ? "sse2" : "scalar";
    ASSERT_EQ(Extracted(lanes, line, text_length, word_limit, 0), expected)
        << name << " limit " << word_limit << " line [" << line << "]";
    ASSERT_EQ(Extracted(lanes, padded, text_length, word_limit, static_cast<int>(padded.size())),
              expected)
        << name << " with bytes after the end, limit " << word_limit << " line [" << line << "]";

    const std::vector<char> exact(line.c_str(), line.c_str() + length + 1);
    ASSERT_EQ(Listed(lanes, list, exact.data(), length, word_limit, 0), expected_list)
        << name << " list, limit " << word_limit << " line [" << line << "]";
    for (int room : {1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 80}) {
      std::string buffer = line + '\0';
      while (static_cast<int>(buffer.size()) < length + room) {
        buffer += static_cast<char>(RandomByte(random));
      }
      const std::vector<char> roomy(buffer.begin(), buffer.end());
      ASSERT_EQ(Listed(lanes, list, roomy.data(), length, word_limit, length + room), expected_list)
          << name << " list with " << room << " bytes readable from the NUL on, limit "
          << word_limit << " line [" << line << "]";
    }
  }
}

TEST(KeywordsDifferentialTest, GeneratedLinesOfEveryLength) {
  std::mt19937 random(1998);
  KeywordList list;
  std::vector<int> lengths;
  for (int n = 0; n <= 200; ++n) lengths.push_back(n);
  for (int n : {255, 256, 257, 511, 512, 1022, 1023, 1024, 1500}) lengths.push_back(n);
  for (int n : lengths) {
    for (int round = 0; round < 40; ++round) {
      // A headword and "]" early, then generated senses; the line ends with
      // a line feed, in the middle of a sense, or after a closing "/".
      std::string line = "\xd6\xd0";
      if (round % 4 != 0) line += " [r] ";
      while (static_cast<int>(line.size()) < n) line += static_cast<char>(RandomByte(random));
      line.resize(static_cast<size_t>(n));
      if (round % 3 == 1 && n > 0) line.back() = '\n';
      if (round % 3 == 2 && n > 0) line.back() = '/';
      ExpectSame(line, round % 10 == 9 ? 32767 : 1 + round % 4, random, list);
    }
  }
}

TEST(KeywordsDifferentialTest, NulsInsideLines) {
  std::mt19937 random(2004);
  KeywordList list;
  for (int n : {2, 3, 10, 16, 17, 33, 63, 64, 65, 100, 129, 300, 1023}) {
    for (int round = 0; round < 60; ++round) {
      std::string line = "\xd6\xd0 [r] /";
      while (static_cast<int>(line.size()) < n) line += static_cast<char>(RandomByte(random));
      line.resize(static_cast<size_t>(n));
      // One NUL or a few, anywhere: before the "]", in a word, at a sense's
      // end, at the line's last byte.
      for (int k = 0; k <= round % 3; ++k) line[random() % line.size()] = '\0';
      if (round % 5 == 0) line.back() = '\0';
      if (round % 4 == 1 && n > 1) line[line.size() - 2] = '\n';
      ExpectSame(line, 1 + round % 3, random, list);
    }
  }
}

TEST(KeywordsDifferentialTest, EveryByteValueInEveryPlaceOfAWord) {
  std::mt19937 random(7);
  KeywordList list;
  for (int b = 1; b < 256; ++b) {
    for (int at = 0; at < 70; ++at) {
      // A long word sense, so that the byte falls on both sides of every
      // 16- and 64-byte boundary of the bitmaps.
      std::string line = "\xb0\xa1 [x] /";
      line += std::string(static_cast<size_t>(at), 'q');
      line += static_cast<char>(b);
      line += "ab/cd ef/\n";
      ExpectSame(line, 2, random, list);
    }
  }
}

TEST(KeywordsDifferentialTest, EveryByteValueAroundASensesEnd) {
  // Each byte value just before, on and just after the byte that ends a
  // sense, with capitals in the words, near every 16-byte boundary.
  std::mt19937 random(11);
  KeywordList list;
  for (int b = 0; b < 256; ++b) {
    for (int at = 0; at < 40; ++at) {
      for (int place = 0; place < 3; ++place) {
        std::string line = "\xb0\xa1 [x] /";
        line += std::string(static_cast<size_t>(at), 'Q');
        line += place == 0 ? "Ab" : "ab";
        if (place == 1) line.back() = static_cast<char>(b);
        line += place == 0 ? static_cast<char>(b) : '/';
        line += place == 2 ? std::string(1, static_cast<char>(b)) + "Cd/" : "cd Ef/";
        line += "gh\n";
        ExpectSame(line, 2, random, list);
      }
    }
  }
}

}  // namespace
}  // namespace dix
