#include "base/utf8.h"

namespace dix {

char32_t NextUtf8(std::string_view text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  size_t count;
  char32_t c;
  // The second byte's range; the lead byte rules out what is too long,
  // what is a surrogate and what lies past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 1, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 2, c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 3, c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kNotUtf8;
  }
  if (text.size() - at <= count) return kNotUtf8;
  for (size_t k = 1; k <= count; ++k, low = 0x80, high = 0xBF) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if (next < low || next > high) return kNotUtf8;
    c = c << 6 | (next & 0x3F);
  }
  at += count + 1;
  return c;
}

bool IsUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    if (NextUtf8(text, at) == kNotUtf8) return false;
  }
  return true;
}

}  // namespace dix
