/*
 * Checks that Format fills in printf conversions with their widths and zero padding, takes both C
 * strings and std::string for %s, and returns long texts uncut.
 */
#include "base/format.h"

#include <gtest/gtest.h>

namespace dix {
namespace {

TEST(FormatTest, ConversionsUsedByTheMessages) {
  EXPECT_EQ(Format("entry=%ld line=%ld \r", 12, 345), "entry=12 line=345 \r");
  EXPECT_EQ(Format("\nMAXLEN=%5ld\n", 0), "\nMAXLEN=    0\n");
  EXPECT_EQ(Format("\nMAXLEN=%5ld\n", 123456), "\nMAXLEN=123456\n");
  EXPECT_EQ(Format("%5d\r", 42), "   42\r");
  EXPECT_EQ(Format("Fixup Index: %4d\n", 6769), "Fixup Index: 6769\n");
  EXPECT_EQ(Format("WORDIX.%03d", 7), "WORDIX.007");
  EXPECT_EQ(Format("QWM: %02d%02d !", 16, 1), "QWM: 1601 !");
  EXPECT_EQ(Format("Adding: %X %X os=%ld", 0xB0u, 0xA1u, -5), "Adding: B0 A1 os=-5");
  EXPECT_EQ(Format("%s-%s", "ab", std::string("cd")), "ab-cd");
  EXPECT_EQ(Format("%d%%", -7), "-7%");
  // The sign counts towards the width of 3, which leaves room for one zero.
  EXPECT_EQ(Format("%03d", -7), "-07");
}

TEST(FormatTest, LongTextsAreWhole) {
  // Short results are made on the stack, longer ones in the string itself.
  for (size_t length : {0, 1, 150, 255, 256, 300, 5000}) {
    std::string path(length, 'p');
    // Five characters surround the path, so a length of 255 gives a text of 260.
    EXPECT_EQ(Format("<%s> %d", path, 42), "<" + path + "> 42") << length;
  }
}

TEST(FormatTest, TextStopsAtItsFirstNul) {
  std::string text("ab\0cd", 5);
  EXPECT_EQ(Format("[%s]", text), "[ab]");
}

}  // namespace
}  // namespace dix
