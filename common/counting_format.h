// A prepared format of counters that keeps its last line as text. From one
// line to the next the counters mostly grow by a little, so their digits are
// advanced in place and a line costs one short copy.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "common/format.h"

namespace dix {

class CountingFormat {
 public:
  /// Needs no heap memory. REQUIRES: as for PreparedFormat.
  explicit CountingFormat(std::string_view format);

  /// The most bytes Write can produce.
  size_t bound() const { return format_.bound(); }
  /// Writes the format with `numbers` at `out`, exactly as PreparedFormat
  /// writes it; returns the end.
  template <class... Numbers>
  char* Write(char* out, Numbers... numbers) {
    const long long v[] = {static_cast<long long>(numbers)...};
    bool kept = rendered_ && static_cast<int>(sizeof v / sizeof v[0]) >= format_.count();
    for (int i = 0; kept && i < format_.count(); ++i) {
      if (v[i] != last_[i]) kept = Step(i, v[i]);
    }
    if (!kept) Render({static_cast<long long>(numbers)...});
    // One fixed-size move for a short line, when both sides have room.
    if (size_ <= kShortLine && bound() >= kShortLine) {
      std::memcpy(out, line_, kShortLine);
    } else {
      std::memcpy(out, line_, size_);
    }
    return out + size_;
  }

 private:
  static constexpr int kMaxNumbers = PreparedFormat::kMaxNumbers;
  static constexpr size_t kShortLine = 64;

  // The common step, where the last digit alone changes; else Advance.
  bool Step(int i, long long to) {
    char* last = line_ + digits_end_[i] - 1;
    const long long add = to - last_[i];
    if (digits_[i] != 0 && add > 0 && add < 10 && *last - '0' + add < 10) {
      *last = static_cast<char>(*last + add);
      last_[i] = to;
      return true;
    }
    return Advance(i, to);
  }
  bool Advance(int i, long long to);
  void Render(std::initializer_list<long long> numbers);

  PreparedFormat format_;
  char line_[PreparedFormat::kMaxText + kMaxNumbers * 96 + 16];
  size_t size_ = 0;
  bool rendered_ = false;
  long long last_[kMaxNumbers] = {};
  size_t digits_end_[kMaxNumbers] = {};  // in line_
  int digits_[kMaxNumbers] = {};
};

}  // namespace dix
