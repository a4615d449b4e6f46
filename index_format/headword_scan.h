// The reverse builder's headword scan: which hanzi of an entry line its
// index lists the line under. (The headword that lookups compare ends at
// more bytes: lookup_headword.h.)
#pragma once

#include <cstdint>

#include "index_format/hanzi_slot.h"

namespace dix {

/// Whether `c`, standing where a character may begin, ends the part of the
/// headword whose hanzi the reverse index lists the line under: "[", "/",
/// the line feed, or the NUL that ends the read.
inline bool EndsIndexedHeadword(uint8_t c) {
  // Bit c of the mask, for the bytes below 64; "[" is the one above.
  constexpr uint64_t kLow = (uint64_t{1} << '\0') | (uint64_t{1} << '\n') | (uint64_t{1} << '/');
  return c < 64 ? ((kLow >> c) & 1) != 0 : c == '[';
}

/// Calls `on_hanzi(position, slot)` for each hanzi of the NUL-terminated
/// entry line `text` after the first character, up to the first "[", "/",
/// line feed or NUL, whose slot is valid and not that of the first
/// character. A byte from 0xB0 on starts a hanzi, one from 0xA1 a two-byte
/// symbol (skipped); any other byte is stepped over alone. A lead byte just
/// before the NUL takes the NUL as trail byte, and the scan ends there.
template <class OnHanzi>
inline void ForEachLaterHanzi(const char* text, OnHanzi on_hanzi) {
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  // The first character is two bytes whatever they are; a NUL among them
  // ends the line before anything follows it.
  if (t[0] == 0 || t[1] == 0) return;
  const int leading = SlotNumber(t[0], t[1]);
  // Every byte before q is known not to be the NUL, so the scan never
  // reads past it.
  int q = 2;
  for (;;) {
    const uint8_t c = t[q];
    if (c >= 0xA1) {
      const uint8_t trail = t[q + 1];
      if (c >= 0xB0) {
        const int slot = SlotNumber(c, trail);
        if (slot != leading && IsSlot(slot)) on_hanzi(q, slot);
      }
      if (trail == 0) return;
      q += 2;
    } else {
      if (EndsIndexedHeadword(c)) return;
      q += 1;
    }
  }
}

}  // namespace dix
