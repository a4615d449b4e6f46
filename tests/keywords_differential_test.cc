// Keyword extraction on bitmaps, against the extraction steps done a byte at
// a time, on generated lines: every byte value, every length around the
// widths the bitmaps are made in, senses that run into the end of the text,
// and bytes after the end that must not count. Every lane kind runs on every
// machine that has it; the byte-at-a-time lanes run everywhere.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "index_format/keywords.h"
#include "index_format/sense_masks.h"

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
  std::vector<std::string_view> views;
  ExtractKeywordsWith(lanes, buffer.data(), length, word_limit, views, readable);
  return {views.begin(), views.end()};
}

// Bytes that make senses and words, and now and then any byte at all.
unsigned char RandomByte(std::mt19937& random) {
  static const char kShapes[] = "abcxyzabcdeto/ / //\n  ]-.'0(";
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
// from a buffer that goes on after the line with bytes of its own.
void ExpectSame(const std::string& line, int word_limit, std::mt19937& random) {
  const std::vector<std::string> expected = Reference(line, word_limit);
  const int length = static_cast<int>(std::strlen(line.c_str()));
  std::string padded = line.substr(0, static_cast<size_t>(length)) + '\0';
  for (int i = 0; i < 80; ++i) padded += static_cast<char>(RandomByte(random));
  for (MaskLanes lanes : AllLanes()) {
    const char* name = lanes == MaskLanes::kSse2 ? "sse2" : "scalar";
    ASSERT_EQ(Extracted(lanes, line, length, word_limit, 0), expected)
        << name << " limit " << word_limit << " line [" << line << "]";
    ASSERT_EQ(Extracted(lanes, padded, length, word_limit, static_cast<int>(padded.size())),
              expected)
        << name << " with bytes after the end, limit " << word_limit << " line [" << line << "]";
  }
}

TEST(KeywordsDifferentialTest, GeneratedLinesOfEveryLength) {
  std::mt19937 random(1998);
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
      ExpectSame(line, 1 + round % 4, random);
    }
  }
}

TEST(KeywordsDifferentialTest, EveryByteValueInEveryPlaceOfAWord) {
  std::mt19937 random(7);
  for (int b = 1; b < 256; ++b) {
    for (int at = 0; at < 70; ++at) {
      // A long word sense, so that the byte falls on both sides of every
      // 16- and 64-byte boundary of the bitmaps.
      std::string line = "\xb0\xa1 [x] /";
      line += std::string(static_cast<size_t>(at), 'q');
      line += static_cast<char>(b);
      line += "ab/cd ef/\n";
      ExpectSame(line, 2, random);
    }
  }
}

}  // namespace
}  // namespace dix
