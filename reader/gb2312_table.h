// GB2312 (as EUC-CN bytes) and Unicode, code by code: read once from the C
// library's iconv on first use, then consulted without locks or
// allocation, from any thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace dix::reader {

class Gb2312Table {
 public:
  /// Rows and cells of the two-byte codes: each byte is A1-FE.
  static constexpr unsigned kFirstByte = 0xA1;
  static constexpr unsigned kLastByte = 0xFE;
  static constexpr unsigned kCells = kLastByte - kFirstByte + 1;

  /// The process's table. REQUIRES (to use it): ok().
  static const Gb2312Table& Get();

  /// Whether the C library knew GB2312 when the table was read.
  bool ok() const { return ok_; }

  static bool IsCodeByte(unsigned char byte) { return byte >= kFirstByte && byte <= kLastByte; }

  /// The character of the code `lead` `trail` (both code bytes), or 0 when
  /// GB2312 assigns none.
  char16_t Character(unsigned char lead, unsigned char trail) const {
    return forward_[(lead - kFirstByte) * kCells + (trail - kFirstByte)];
  }

  /// The two-byte code of `character` (lead byte high), or 0 when GB2312
  /// has none.
  uint16_t Code(char32_t character) const;

 private:
  Gb2312Table();

  bool ok_ = false;
  std::vector<char16_t> forward_;
  /// (character, code), sorted by character.
  std::vector<std::pair<char16_t, uint16_t>> backward_;
};

}  // namespace dix::reader
