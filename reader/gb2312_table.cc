#include "reader/gb2312_table.h"

#include <iconv.h>

#include <algorithm>

namespace dix::reader {

const Gb2312Table& Gb2312Table::Get() {
  static const Gb2312Table table;
  return table;
}

namespace {

/// The character of one two-byte code by `convert` (to UTF-16LE), or 0.
char16_t Convert(iconv_t convert, unsigned lead, unsigned trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  unsigned char out[4] = {};
  char* in_at = in;
  char* out_at = reinterpret_cast<char*>(out);
  size_t in_left = sizeof in;
  size_t out_left = sizeof out;
  const size_t done = iconv(convert, &in_at, &in_left, &out_at, &out_left);
  iconv(convert, nullptr, nullptr, nullptr, nullptr);
  // One UTF-16 unit, no surrogate: every GB2312 character is in the BMP.
  if (done == static_cast<size_t>(-1) || in_left != 0 || out_left != 2) return 0;
  const auto character = static_cast<char16_t>(out[0] | out[1] << 8);
  return character < 0x80 || (character >= 0xD800 && character <= 0xDFFF) ? 0 : character;
}

}  // namespace

// Which codes are characters is GB2312's; which character each is, GB18030's,
// where the two differ (the middle dot A1A4 and the dash A1AA): it is the
// character texts converted to GB2312 came from. Both are taken back.
Gb2312Table::Gb2312Table() : forward_(kCells * kCells, 0) {
  iconv_t gb2312 = iconv_open("UTF-16LE", "GB2312");
  iconv_t gb18030 = iconv_open("UTF-16LE", "GB18030");
  const iconv_t failed = reinterpret_cast<iconv_t>(-1);
  if (gb2312 != failed && gb18030 != failed) {
    for (unsigned lead = kFirstByte; lead <= kLastByte; ++lead) {
      for (unsigned trail = kFirstByte; trail <= kLastByte; ++trail) {
        const char16_t assigned = Convert(gb2312, lead, trail);
        if (assigned == 0) continue;
        const char16_t shown = Convert(gb18030, lead, trail);
        const auto code = static_cast<uint16_t>(lead << 8 | trail);
        forward_[(lead - kFirstByte) * kCells + (trail - kFirstByte)] =
            shown != 0 ? shown : assigned;
        backward_.emplace_back(assigned, code);
        if (shown != 0 && shown != assigned) backward_.emplace_back(shown, code);
      }
    }
  }
  if (gb2312 != failed) iconv_close(gb2312);
  if (gb18030 != failed) iconv_close(gb18030);
  std::sort(backward_.begin(), backward_.end());
  // Should two codes show one character, the first is its code.
  backward_.erase(std::unique(backward_.begin(), backward_.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  backward_.end());
  ok_ = !backward_.empty();
}

uint16_t Gb2312Table::Code(char32_t character) const {
  if (character > 0xFFFF) return 0;
  const auto key = static_cast<char16_t>(character);
  auto found = std::lower_bound(backward_.begin(), backward_.end(), key,
                                [](const auto& entry, char16_t c) { return entry.first < c; });
  return found != backward_.end() && found->first == key ? found->second : 0;
}

}  // namespace dix::reader
