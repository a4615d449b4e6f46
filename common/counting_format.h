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

  /// The most bytes Write can produce (and touches).
  size_t bound() const { return format_.bound(); }
  /// Writes the format with `numbers` at `out`, exactly as PreparedFormat
  /// writes it; returns the end.
  template <class... Numbers>
  char* Write(char* out, Numbers... numbers) {
    static_assert(sizeof...(Numbers) <= kMaxNumbers);
    int i = 0;
    bool kept = rendered_;
    ((kept = kept && Follow(i++, static_cast<long long>(numbers))), ...);
    if (!kept) Render({static_cast<long long>(numbers)...});
    // A short line is moved as one fixed-size block, when the output has room.
    if (copy_ == kShortLine) {
      std::memcpy(out, line_, kShortLine);
    } else if (copy_ == 2 * kShortLine) {
      std::memcpy(out, line_, 2 * kShortLine);
    } else {
      std::memcpy(out, line_, size_);
    }
    return out + size_;
  }

 private:
  static constexpr int kMaxNumbers = PreparedFormat::kMaxNumbers;
  static constexpr size_t kShortLine = 32;

  // Number `i` of the line now shown becomes `to`. The common steps, where
  // the last digit alone changes or carries into the one before it, are
  // done here; else Advance.
  bool Follow(int i, long long to) {
    if (to == last_[i]) return true;
    char* const last = line_ + digits_end_[i] - 1;
    // The new last digit, when the step keeps it a digit (and the number
    // is one that can step: else the bias puts it far out of range).
    const unsigned long long digit = static_cast<unsigned char>(*last) +
                                     static_cast<unsigned long long>(to) -
                                     static_cast<unsigned long long>(last_[i]) - digit_bias_[i];
    if (digit <= 9) {
      *last = static_cast<char>('0' + digit);
      last_[i] = to;
      return true;
    }
    // A carry into a digit before that takes it.
    if (digit <= 19 && digits_[i] >= 2 && last[-1] != '9') {
      *last = static_cast<char>('0' + digit - 10);
      ++last[-1];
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
  size_t copy_ = 0;  // bytes Write moves: a fixed block or size_
  bool rendered_ = false;
  long long last_[kMaxNumbers] = {};
  size_t digits_end_[kMaxNumbers] = {};  // in line_
  int digits_[kMaxNumbers] = {};
  // '0' where the number is a plain decimal whose last digit may step in
  // place; for any other, half the range, so that no step passes as one.
  unsigned long long digit_bias_[kMaxNumbers] = {};
};

}  // namespace dix
