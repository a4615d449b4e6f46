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
  copy_ = size_;
  for (size_t block : {kShortLine, 2 * kShortLine}) {
    if (size_ <= block && bound() >= block) {
      copy_ = block;
      break;
    }
  }
  const long long* v = numbers.begin();
  for (int i = 0; i < kMaxNumbers && v != numbers.end(); ++i, ++v) {
    last_[i] = *v;
    const bool shown = i < format_.count();
    digits_end_[i] = shown ? static_cast<size_t>(ends[i] - line_) : 1;
    digits_[i] = shown && *v >= 0 && format_.decimal(i) ? DigitCount(*v) : 0;
    digit_bias_[i] = digits_[i] != 0 ? '0' : 1ULL << 63;
  }
  rendered_ = numbers.size() >= static_cast<size_t>(format_.count());
}

// Adds to the digits of number `i` in place; false when the number is not
// a plain decimal that grows, or would need another digit.
bool CountingFormat::Advance(int i, long long to) {
  if (i >= format_.count()) {  // a number the format does not show
    last_[i] = to;
    return true;
  }
  const long long from = last_[i];
  if (digits_[i] == 0 || to < from) return false;
  unsigned long long carry = static_cast<unsigned long long>(to - from);
  char* p = line_ + digits_end_[i];
  char* const first = line_ + digits_end_[i] - digits_[i];
  while (carry != 0) {
    // Out of digits: 99 to 100 has by now turned the text into 00, which the caller must render
    // anew.
    if (p == first) return false;
    --p;
    if (carry < 10) {
      // A small step, and after it a carry of one at the most.
      const unsigned digit = static_cast<unsigned>(*p - '0') + static_cast<unsigned>(carry);
      carry = digit >= 10 ? 1 : 0;
      *p = static_cast<char>('0' + (digit >= 10 ? digit - 10 : digit));
      continue;
    }
    // From 128 to 163 the carry is 35: 8 + 5 leaves 3 and makes the carry 4, which then turns the
    // 2 into 6.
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
