// Which reads of the dictionary the builders index. A builder reads the
// dictionary line by line, at most read_bytes() of its layout at a time;
// these rules say which of those reads are entry lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "index_format/layout.h"

namespace dix {

/// The forward builder's entry line: its first byte is above 0xA0.
inline bool IsForwardEntry(uint8_t first) {
  return first > 0xA0;
}

/// The reverse builder's entry line starts with a GB2312 hanzi (first byte
/// 0xB0 or more); its first kHeaderReads reads are the dictionary's header
/// and never entries.
inline bool IsReverseEntry(uint8_t first) {
  return first >= 0xB0;
}
inline constexpr int kHeaderReads = 2;

/// A GB2312 character's two bytes: a lead byte A1-F7, a trail byte A1-FE.
inline bool IsGb2312Pair(uint8_t lead, uint8_t trail) {
  return lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

/// Whether the bytes of the NUL-terminated `text` up to its first ASCII byte
/// (an entry's headword) are GB2312 characters: those of another encoding,
/// UTF-8 above all, seldom are.
inline bool StartsWithGb2312Text(const char* text) {
  for (; static_cast<uint8_t>(*text) >= 0x80; text += 2) {
    if (!IsGb2312Pair(static_cast<uint8_t>(text[0]), static_cast<uint8_t>(text[1]))) return false;
  }
  return true;
}

/// Whether `layout`'s builder handles the read `read` (a line's bytes from
/// where the read starts, through its line feed, at most read_bytes(), fewer
/// at the dictionary's end): a read that ends on a line feed or fills the
/// buffer is handled; a shorter last line without a line feed is not, its
/// read ends the scan.
inline bool IsHandledRead(std::string_view read, const IndexLayout& layout) {
  return !read.empty() &&
         (read.back() == '\n' || read.size() == static_cast<size_t>(layout.read_bytes()));
}

}  // namespace dix
