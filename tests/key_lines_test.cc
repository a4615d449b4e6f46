#include "builder/key_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/console.h"
#include "base/format.h"
#include "base/messages.h"

namespace dix {
namespace {

// However the keys are split into runs, what is printed is the line of every
// key in order, as the formatter prints it one key at a time.
TEST(KeyLinesTest, RunsOfKeysPrintEveryLineInOrder) {
  std::mt19937 random(98);
  for (const char* format : {msg::kSpillProgress, msg::kJoinProgress, "key %d of many\n"}) {
    for (int keys : {0, 1, 10, 11, 6769, 9999}) {
      std::string expected;
      for (int key = 0; key < keys; ++key) expected += Format(format, key);
      KeyLines lines(format, keys);
      for (int round = 0; round < 3; ++round) {
        Console console(-1);
        for (int from = 0; from < keys;) {
          int to = from + static_cast<int>(random() % (round == 0 ? 2 : 3000));
          if (to > keys) to = keys;
          lines.Print(console, from, to);
          from = to;
        }
        lines.Print(console, keys, keys);
        ASSERT_EQ(console.captured(), expected) << format << " " << keys << " keys";
      }
    }
  }
}

}  // namespace
}  // namespace dix
