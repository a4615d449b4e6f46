// A prepared format of counters that keeps its last line as text. From one
// line to the next the counters mostly grow by a little, so their digits are
// advanced in place and a line costs one short copy.
#pragma once

#include <cstddef>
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
  char* Write(char* out, std::initializer_list<long long> numbers);

 private:
  static constexpr int kMaxNumbers = PreparedFormat::kMaxNumbers;
  static constexpr size_t kShortLine = 64;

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
