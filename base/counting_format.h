// A prepared format of counters that keeps its last line as text. From one
// line to the next the counters mostly grow by a little, so their digits are
// advanced in place and a line costs one short copy.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "base/format.h"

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
    bool stepped = stepping_ == static_cast<int>(sizeof...(Numbers)) + 1;
    ((stepped = stepped && Step(i++, static_cast<long long>(numbers))), ...);
    if (!stepped) Follow({static_cast<long long>(numbers)...});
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

  // While stepping, number `i` shows tens_[i] and a last digit: it becomes
  // `to` in place when `to` lies within ten of that, or a carry goes into a
  // tens digit below 9. No compare with the number shown is needed: a digit
  // written again is the same digit.
  bool Step(int i, long long to) {
    const unsigned long long digit =
        static_cast<unsigned long long>(to) - static_cast<unsigned long long>(tens_[i]);
    char* const last = line_ + digits_end_[i] - 1;
    if (digit <= 9) {
      *last = static_cast<char>('0' + digit);
      return true;
    }
    if (digit <= 19 && digits_[i] >= 2 && last[-1] != '9') {
      *last = static_cast<char>('0' + digit - 10);
      ++last[-1];
      tens_[i] += 10;
      return true;
    }
    return false;
  }
  // Every other change: the digits advanced in place where they can be,
  // else the line made anew.
  void Follow(std::initializer_list<long long> numbers);
  bool Advance(int i, long long to);
  void Render(std::initializer_list<long long> numbers);

  PreparedFormat format_;
  char line_[PreparedFormat::kMaxText + kMaxNumbers * 96 + 16];
  size_t size_ = 0;
  size_t copy_ = 0;  // bytes Write moves: a fixed block or size_
  bool rendered_ = false;
  // One more than the count of numbers when each is shown and a plain
  // decimal, so that Step can move them; else 0.
  int stepping_ = 0;
  long long last_[kMaxNumbers] = {};     // the numbers shown (while stepping: when it began)
  long long tens_[kMaxNumbers] = {};     // while stepping: the number shown less its last digit
  size_t digits_end_[kMaxNumbers] = {};  // in line_
  int digits_[kMaxNumbers] = {};
};

}  // namespace dix
