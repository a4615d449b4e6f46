/*
 * Keeps a line of counters current by editing its digits, and rebuilds the text only when that
 * cannot work. Follow takes over when the inline steps fail: it tries Advance on changed numbers,
 * falls back to Render, then decides whether stepping may resume. The edits rely on digits_end_
 * and digits_ matching the text in line_.
 */
#include "base/counting_format.h"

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
  // A fixed block may run past the text but not past bound(), the room callers provide.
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
  }
  rendered_ = numbers.size() >= static_cast<size_t>(format_.count());
}

void CountingFormat::Follow(std::initializer_list<long long> numbers) {
  const int count = format_.count();
  // Step changes only the text and tens_, so last_ must be rebuilt before it is compared.
  if (stepping_ != 0) {
    for (int i = 0; i < count; ++i) {
      last_[i] = tens_[i] + (line_[digits_end_[i] - 1] - '0');
    }
  }
  bool kept = rendered_ && numbers.size() >= static_cast<size_t>(count);
  int i = 0;
  for (const long long* v = numbers.begin(); kept && v != numbers.end(); ++v, ++i) {
    if (*v != last_[i]) kept = Advance(i, *v);
  }
  // A failed Advance may leave digits half changed (99 to 100 leaves "00"); Render overwrites
  // them.
  if (!kept) Render(numbers);
  stepping_ = numbers.size() == static_cast<size_t>(count) ? count + 1 : 0;
  for (i = 0; i < count; ++i) {
    if (digits_[i] == 0) stepping_ = 0;
    // For 187 this keeps 180, so Step sees 188 as digit 8.
    tens_[i] = last_[i] - last_[i] % 10;
  }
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
    if (p == first) return false;
    --p;
    if (carry < 10) {
      // A small step, and after it a carry of one at the most.
      const unsigned digit = static_cast<unsigned>(*p - '0') + static_cast<unsigned>(carry);
      carry = digit >= 10 ? 1 : 0;
      *p = static_cast<char>('0' + (digit >= 10 ? digit - 10 : digit));
      continue;
    }
    // For 185 to 202 the carry is 17: 5 + 7 writes 2 and carries 2, then 8 + 2 writes 0 and
    // carries 1.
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
