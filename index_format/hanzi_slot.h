// Numbering of GB2312 hanzi: slot (row - 16) * 94 + (cell - 1), from 0 for
// B0 A1 (code 1601) to 6767 for F7 FE (8794).
#pragma once

#include <cstdint>

#include "index_format/layout.h"

namespace dix {

/// Keys of the reverse builder: slots 0 .. kSlots-1.
inline constexpr int kSlots = kReverseLayout.keys;

/// The slot number of the two bytes `lead`, `trail`: -1 when lead is below
/// 0xB0, else (lead - 0xB0) * 94 + (trail - 0xA1). The trail byte is not
/// checked, so odd bytes give odd numbers (C0 0A gives 1353).
inline int SlotNumber(uint8_t lead, uint8_t trail) {
  if (lead < 0xB0) return -1;
  return (lead - 0xB0) * 94 + (trail - 0xA1);
}

inline bool IsSlot(int slot) {
  return slot >= 0 && slot < kSlots;
}

/// The row-cell (QWM) code of `slot`: row = slot / 94 + 16, cell = slot % 94 + 1.
inline int QwmRow(int slot) {
  return slot / 94 + 16;
}
inline int QwmCell(int slot) {
  return slot % 94 + 1;
}

}  // namespace dix
