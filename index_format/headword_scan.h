// The reverse builder's headword scan: which hanzi of an entry line its
// index lists the line under.
#pragma once

#include <cstdint>

#include "index_format/hanzi_slot.h"

namespace dix {

/// Calls `on_hanzi(position, slot)` for each hanzi of the entry line `text`
/// (`length` bytes before its NUL) after the first character, up to the
/// first "[", "/" or line feed, whose slot is valid and not that of the
/// first character. A byte from 0xB0 on starts a hanzi, one from 0xA1 a
/// two-byte symbol (skipped); any other byte is stepped over alone. At the
/// last byte of a read the NUL after it stands as trail byte.
template <class OnHanzi>
inline void ForEachLaterHanzi(const char* text, int length, OnHanzi on_hanzi) {
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  const int leading = SlotNumber(t[0], t[1]);
  int q = 2;
  while (q < length && t[q] != '[' && t[q] != '/' && t[q] != '\n') {
    if (t[q] >= 0xB0) {
      const int slot = SlotNumber(t[q], t[q + 1]);
      if (slot != leading && IsSlot(slot)) on_hanzi(q, slot);
      q += 2;
    } else if (t[q] >= 0xA1) {
      q += 2;
    } else {
      q += 1;
    }
  }
}

}  // namespace dix
