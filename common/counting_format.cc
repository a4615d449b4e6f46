#include "common/counting_format.h"

namespace dix {
namespace {

int DigitCount(long long v) {
  int n = 1;
  for (; v >= 10; v /= 10) ++n;
  return n;
}

}  // namespace

CountingFormat::CountingFormat(std::string_view format) : format_(format) {}

void CountingFormat::Render(std::initializer_list<long long> numbers) {
  char* ends[kMaxNumbers] = {};
  size_ = static_cast<size_t>(format_.Write(line_, numbers, ends) - line_);
  const long long* v = numbers.begin();
  for (int i = 0; i < format_.count() && v != numbers.end(); ++i, ++v) {
    last_[i] = *v;
    digits_end_[i] = static_cast<size_t>(ends[i] - line_);
    digits_[i] = *v >= 0 && format_.decimal(i) ? DigitCount(*v) : 0;
  }
  rendered_ = numbers.size() >= static_cast<size_t>(format_.count());
}

// Adds to the digits of number `i` in place; false when the number is not
// a plain decimal that grows, or would need another digit.
bool CountingFormat::Advance(int i, long long to) {
  const long long from = last_[i];
  if (digits_[i] == 0 || to < from) return false;
  unsigned long long carry = static_cast<unsigned long long>(to - from);
  char* p = line_ + digits_end_[i];
  char* const first = line_ + digits_end_[i] - digits_[i];
  while (carry != 0) {
    if (p == first) return false;
    --p;
    if (carry < 10) {
      // A small step, and after it a carry of one at the most.
      const unsigned digit = static_cast<unsigned>(*p - '0') + static_cast<unsigned>(carry);
      carry = digit >= 10 ? 1 : 0;
      *p = static_cast<char>('0' + (digit >= 10 ? digit - 10 : digit));
      continue;
    }
    unsigned long long digit = static_cast<unsigned long long>(*p - '0') + carry % 10;
    carry /= 10;
    if (digit >= 10) {
      digit -= 10;
      ++carry;
    }
    *p = static_cast<char>('0' + digit);
  }
  last_[i] = to;
  return true;
}

}  // namespace dix
