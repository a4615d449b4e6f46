#include "index_format/hanzi_slot.h"

#include <gtest/gtest.h>

#include "base/format.h"

namespace dix {
namespace {

struct SlotCase {
  uint8_t lead;
  uint8_t trail;
  int slot;
  bool valid;
};

// (lead - 0xB0) * 94 + (trail - 0xA1), worked out by hand; the trail byte is
// never checked, so odd trail bytes land on other characters or below 0.
const SlotCase kSlotCases[] = {
    {0xB0, 0xA1, 0, true},      // first hanzi, code 1601
    {0xB0, 0xA2, 1, true},      //
    {0xB1, 0xA1, 94, true},     // first of the next row
    {0xB0, 0xFF, 94, true},     // 0xFF trail: the next row's first character
    {0xC0, 0x0A, 1353, true},   // a line feed as trail byte ...
    {0xBE, 0xC6, 1353, true},   // ... gives the number of BE C6
    {0xF7, 0xFE, 6767, true},   // last hanzi, code 8794
    {0xF7, 0xFF, 6768, true},   // the one key after the last hanzi
    {0xF8, 0xA1, 6768, true},   // same key from an F8 lead byte
    {0xF8, 0xA2, 6769, false},  // first number beyond the keys
    {0xFF, 0xFF, 7520, false},  //
    {0xB0, 0xA0, -1, false},    // trail below 0xA1 in the first row
    {0xB0, 0x00, -161, false},  // the NUL after a lead byte at a piece's end
    {0xB2, 0x00, 27, true},     // ... which from row 18 on is a real key
    {0xB1, 0x41, -2, false},    // ASCII trail
    {0xAF, 0xFE, -1, false},    // symbol rows: no slot
    {0xA1, 0xA1, -1, false},    //
    {0x41, 0xA1, -1, false},    // ASCII lead
    {0x00, 0x00, -1, false},    //
};

TEST(HanziSlotTest, NumbersAnyTwoBytes) {
  for (const SlotCase& c : kSlotCases) {
    SCOPED_TRACE(Format("%X %X", unsigned{c.lead}, unsigned{c.trail}));
    EXPECT_EQ(SlotNumber(c.lead, c.trail), c.slot);
    EXPECT_EQ(IsSlot(c.slot), c.valid);
  }
}

TEST(HanziSlotTest, KeysRunFromZeroTo6768) {
  EXPECT_EQ(kSlots, 6769);
  EXPECT_FALSE(IsSlot(-1));
  EXPECT_TRUE(IsSlot(0));
  EXPECT_TRUE(IsSlot(6768));
  EXPECT_FALSE(IsSlot(6769));
}

TEST(HanziSlotTest, QwmCodeOfSlot) {
  struct {
    int slot;
    const char* qwm;
  } cases[] = {{0, "1601"},  {1, "1602"},    {93, "1694"},
               {94, "1701"}, {1353, "3038"}, {6767, "8794"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Format("%02d%02d", QwmRow(c.slot), QwmCell(c.slot)), c.qwm) << c.slot;
  }
}

TEST(HanziSlotTest, EveryHanziRoundTripsThroughItsRowAndCell) {
  // GB2312 puts row r, cell c at bytes r + 0xA0, c + 0xA0; the hanzi are
  // rows 16 to 87, and consecutive codes get consecutive slots.
  int expected = 0;
  for (int row = 16; row <= 87; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      int slot = SlotNumber(static_cast<uint8_t>(row + 0xA0), static_cast<uint8_t>(cell + 0xA0));
      ASSERT_EQ(slot, expected) << row << "/" << cell;
      ASSERT_EQ(QwmRow(slot), row);
      ASSERT_EQ(QwmCell(slot), cell);
      ++expected;
    }
  }
  EXPECT_EQ(expected, 6768);
}

}  // namespace
}  // namespace dix
