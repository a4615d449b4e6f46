// The parts a dictionary's lines are walked in at once: together they are
// the lines from the first one asked for to the end, each line in exactly
// one part, every part after the first beginning at a line start.
#include "reader/line_parts.h"

#include <gtest/gtest.h>

#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace dix::reader {
namespace {

struct PartsCase {
  const char* name;
  std::string text;
  // A byte offset; it may equal text.size(), and then each part must be empty.
  size_t from;
  size_t parts;
};

TEST(LinePartsTest, PartsAreTheLinesFromTheFirstOneInOrder) {
  std::string many;
  // The lengths cycle from 0 to 6 bytes before the feed, so a cycle takes 28 bytes.
  for (int i = 0; i < 40; ++i) many += std::string(static_cast<size_t>(i % 7), 'x') + "\n";
  const PartsCase cases[] = {
      {"one part", "a\nbb\nccc\n", 0, 1},
      {"more parts than lines", "a\nbb\n", 0, 4},
      {"lines of many lengths", many, 0, 4},
      {"from a later line", many, 12, 3},
      {"from inside a line", many, 13, 3},
      {"no line feed at the end", "aaaa\nbbbb\ncccc", 0, 3},
      {"one long line", std::string(100, 'y'), 0, 4},
      {"empty lines only", "\n\n\n\n\n\n", 0, 4},
      {"nothing from the end", "ab\n", 3, 2},
  };
  for (const PartsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A part that is never reported keeps these values and fails the begin check below, so even
    // empty parts need a call.
    std::vector<std::pair<size_t, size_t>> got(c.parts, {~size_t{0}, ~size_t{0}});
    std::mutex mutex;
    ForEachLinePart(c.text, c.from, c.parts, [&](size_t part, size_t begin, size_t end) {
      // Parts may be reported from several threads at once, and they share got.
      std::lock_guard<std::mutex> lock(mutex);
      // A failure here returns from this callback only, before the write out of range.
      ASSERT_LT(part, c.parts);
      got[part] = {begin, end};
    });
    size_t at = c.from;
    for (size_t part = 0; part < c.parts; ++part) {
      const auto [begin, end] = got[part];
      // Each begin must equal the end before it, which rules out gaps and overlaps. With "ab\n"
      // from 3, both parts must be {3, 3}.
      EXPECT_EQ(begin, at) << "part " << part;
      EXPECT_LE(begin, end) << "part " << part;
      // Part 0 may start inside a line, and an empty part at the end may follow a last line
      // without a feed.
      if (part > 0 && begin < c.text.size()) {
        EXPECT_EQ(c.text[begin - 1], '\n') << "part " << part << " begins inside a line";
      }
      at = end;
    }
    EXPECT_EQ(at, c.text.size());
  }
}

TEST(LinePartsTest, AWantOfMemoryInAnyPartIsThrownBeforeOtherFailures) {
  const std::string text = "a\nb\nc\nd\n";
  for (size_t failing = 0; failing < 4; ++failing) {
    SCOPED_TRACE(failing);
    EXPECT_THROW(ForEachLinePart(text, 0, 4,
                                 [&](size_t part, size_t, size_t) {
                                   if (part == failing) throw std::bad_alloc();
                                   // The other failure comes from the next part, wrapping round:
                                   // when part 3 lacks memory, part 0 throws this, so bad_alloc
                                   // must win from a later part too.
                                   if (part == (failing + 1) % 4) throw std::runtime_error("x");
                                 }),
                 std::bad_alloc);
  }
}

}  // namespace
}  // namespace dix::reader
