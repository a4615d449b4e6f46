// The progress lines a spill prints, one per key ("%d\r" with the key),
// made once and then printed as prepared text: a spill of 9999 keys costs a
// few copies instead of 9999 formatted lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/console.h"

namespace dix {

class KeyLines {
 public:
  /// Lines of `format` (one number, which grows with the key) for keys 0 to
  /// `keys` - 1. Takes its memory now and makes the text on first use, so
  /// that printing needs no memory when memory is short.
  KeyLines(std::string_view format, int keys);

  /// Prints the lines of keys `from` up to, not including, `to`.
  /// REQUIRES: 0 <= from <= to <= keys.
  void Print(Console& console, int from, int to);

 private:
  void Make();

  std::string_view format_;
  int keys_;
  size_t longest_;
  std::unique_ptr<char[]> text_;
  std::unique_ptr<uint32_t[]> starts_;  // of each key's line, and the end
  bool made_ = false;
};

}  // namespace dix
