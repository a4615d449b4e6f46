// The compounds a reader that holds its dictionary keeps per line are
// those the ranking counts from the dictionary's bytes: at every offset,
// asked once and again (then from the table), and from many threads at
// once.
#include "reader/compound_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "reader/word_rank.h"
#include "tests/dictionary_generator.h"

namespace dix::reader {
namespace {

/// A dictionary of headwords that begin others: runs of compounds up to
/// the most counted and past it, a run cut off by kCompoundBytes, lines of
/// the same headword, blank lines, lines across each 256-byte boundary, and
/// a last line without its line feed.
std::string Dictionary() {
  const std::string a = test::Hanzi(1), b = test::Hanzi(2), c = test::Hanzi(3);
  std::string text = "# a header line\n\n";
  for (int group = 0; group < 6; ++group) {
    const std::string head = test::Hanzi(10 + group);
    text += head + " [x1] /head/\n" + head + " [x2] /again/\n";
    for (int i = 0; i < group * 9; ++i) text += head + test::Hanzi(20 + i) + " [y1] /compound/\n";
    text += "\n";
  }
  // More compounds than are counted.
  text += a + " [a1] /many/\n";
  for (int i = 0; i < static_cast<int>(kMostCompounds) + 20; ++i) {
    text += a + test::Hanzi(100 + i % 50) + test::Hanzi(200 + i / 50) + " [a2] /m/\n";
  }
  // Compounds so long that the text a lookup looks at ends among them.
  text += b + " [b1] /long/\n";
  for (int i = 0; i < 90; ++i) {
    text += b + test::Hanzi(300 + i) + " [b2] /" + std::string(120, 'w') + "/\n";
  }
  text += c + " [c1] /last/\n" + c + b + " [c2] /cut off";
  return text;
}

CompoundCount Counted(std::string_view text, uint32_t offset) {
  return CompoundsOf(offset < text.size() ? text.substr(offset, kCompoundBytes)
                                          : std::string_view());
}

void ExpectSame(const CompoundCount& got, const CompoundCount& expected, uint32_t offset) {
  EXPECT_EQ(got.compounds, expected.compounds) << "at " << offset;
  EXPECT_EQ(got.cut, expected.cut) << "at " << offset;
}

TEST(CompoundTableTest, KeepsWhatTheRankingCountsAtEveryOffset) {
  const std::string text = Dictionary();
  ASSERT_GT(text.size(), 4u * 4096);
  const CompoundTable table(text);
  // The fixture has what the table must keep apart.
  bool most = false, cut = false;
  for (uint32_t offset = 0; offset <= text.size() + 1; ++offset) {
    const CompoundCount expected = Counted(text, offset);
    most = most || expected.compounds == kMostCompounds;
    cut = cut || (expected.cut && expected.compounds > 0);
    ExpectSame(table.Of(offset), expected, offset);
    ExpectSame(table.Of(offset), expected, offset);
  }
  EXPECT_TRUE(most);
  EXPECT_TRUE(cut);
  EXPECT_GT(table.memory(), 0u);
}

std::vector<uint32_t> LineStarts(const std::string& text) {
  std::vector<uint32_t> lines = {0};
  for (uint32_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' && at + 1 < text.size()) lines.push_back(at + 1);
  }
  return lines;
}

TEST(CompoundTableTest, CountsALineOnceAndKeepsIt) {
  std::string text = Dictionary();
  const std::vector<uint32_t> lines = LineStarts(text);
  const CompoundTable table(text);
  std::vector<CompoundCount> first;
  for (uint32_t line : lines) first.push_back(table.Of(line));
  // Bytes that would count otherwise (none of them begins another line):
  // what was counted is what the table gives.
  for (char& byte : text) {
    if (byte != '\n') byte = 'x';
  }
  for (size_t i = 0; i < lines.size(); ++i) ExpectSame(table.Of(lines[i]), first[i], lines[i]);
}

TEST(CompoundTableTest, ThreadsCountingTheSameLinesFindTheSame) {
  const std::string text = Dictionary();
  const std::vector<uint32_t> lines = LineStarts(text);
  const CompoundTable table(text);
  constexpr int kThreads = 8;
  std::vector<std::vector<CompoundCount>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread from another line on, twice round.
      for (size_t i = 0; i < 2 * lines.size(); ++i) {
        got[t].push_back(table.Of(lines[(i + t * lines.size() / kThreads) % lines.size()]));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (size_t i = 0; i < got[t].size(); ++i) {
      const uint32_t line = lines[(i + t * lines.size() / kThreads) % lines.size()];
      ExpectSame(got[t][i], Counted(text, line), line);
    }
  }
}

}  // namespace
}  // namespace dix::reader
