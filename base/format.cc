#include "base/format.h"

#include <bit>
#include <cstring>

namespace dix {
namespace {

// Widths beyond this are cut to it; the messages use at most 5.
constexpr int kMaxWidth = 64;
// Room one number takes at the most, before padding.
constexpr size_t kNumberRoom = 24;

// Messages are short: plain loops beat calls into the C library here.
char* Copy(char* out, const char* from, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = from[i];
  return out + n;
}

char* Fill(char* out, char c, int n) {
  for (int i = 0; i < n; ++i) out[i] = c;
  return out + (n > 0 ? n : 0);
}

char* Padded(char* out, const char* text, size_t length, bool negative, int width, bool zero_pad) {
  int shown = static_cast<int>(length) + (negative ? 1 : 0);
  int pad = width > shown ? width - shown : 0;
  if (zero_pad) {
    if (negative) *out++ = '-';
    out = Fill(out, '0', pad);
  } else {
    out = Fill(out, ' ', pad);
    if (negative) *out++ = '-';
  }
  return Copy(out, text, length);
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Copies up to 16 bytes with one fixed-size move; both sides have room.
char* CopyShort(char* out, const char* from, size_t n) {
  if (n <= 16) {
    std::memcpy(out, from, 16);
  } else {
    std::memcpy(out, from, n);
  }
  return out + n;
}

int DecimalDigits(uint32_t v) {
  static constexpr uint32_t kPowers[] = {1,      10,      100,      1000,      10000,
                                         100000, 1000000, 10000000, 100000000, 1000000000};
  // log10 from log2: 1233 / 4096 is just above log10(2).
  int guess = (std::bit_width(v | 1u) * 1233) >> 12;
  return guess + ((v | 1u) >= kPowers[guess] ? 1 : 0);
}

char* Decimal(char* out, uint32_t v) {
  char* end = out + DecimalDigits(v);
  char* p = end;
  while (v >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    std::memcpy(p - 2, kDigitPairs + 2 * v, 2);
  } else {
    p[-1] = static_cast<char>('0' + v);
  }
  return end;
}

char* Number(char* out, long long value, bool hex, int width, bool zero_pad) {
  char digits[kNumberRoom];
  char* end = digits + sizeof digits;
  char* p = end;
  bool negative = false;
  if (hex) {
    auto v = static_cast<uint32_t>(value);
    do {
      *--p = "0123456789ABCDEF"[v & 15];
      v >>= 4;
    } while (v != 0);
  } else {
    negative = value < 0;
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value)
                                    : static_cast<unsigned long long>(value);
    // Most numbers printed are counters that fit 32 bits, where division is cheaper.
    if (v <= 0xFFFFFFFFu) {
      char* last = Decimal(digits, static_cast<uint32_t>(v));
      return Padded(out, digits, static_cast<size_t>(last - digits), negative, width, zero_pad);
    }
    do {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
  }
  return Padded(out, p, static_cast<size_t>(end - p), negative, width, zero_pad);
}

// One conversion of a format: the flags, width and letter after a '%'.
struct Conversion {
  bool zero_pad = false;
  int width = 0;
  char letter = 0;  // 0: the format ended first
};

// Reads the conversion at `f` (just after its '%') and moves `f` past it.
Conversion ParseConversion(const char*& f, const char* end) {
  Conversion c;
  if (f < end && *f == '0') {
    c.zero_pad = true;
    ++f;
  }
  while (f < end && *f >= '0' && *f <= '9') {
    c.width = c.width * 10 + (*f++ - '0');
    if (c.width > kMaxWidth) c.width = kMaxWidth;
  }
  while (f < end && *f == 'l') ++f;
  if (f < end) c.letter = *f++;
  return c;
}

std::string_view UpToNul(std::string_view text) {
  size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

}  // namespace

size_t FormatBound(std::string_view format, std::initializer_list<FormatArg> args) {
  size_t bound = format.size();
  for (const FormatArg& a : args) bound += (a.is_text ? a.text.size() : kNumberRoom) + kMaxWidth;
  return bound;
}

char* FormatInto(char* out, std::string_view format, std::initializer_list<FormatArg> args) {
  const FormatArg* arg = args.begin();
  const char* f = format.data();
  const char* const end = f + format.size();
  while (f < end) {
    if (*f != '%' || f + 1 == end) {
      *out++ = *f++;
      continue;
    }
    ++f;
    if (*f == '%') {
      *out++ = '%';
      ++f;
      continue;
    }
    Conversion c = ParseConversion(f, end);
    if (c.letter == 0 || arg == args.end()) break;
    const FormatArg& a = *arg++;
    if (c.letter == 's') {
      std::string_view text = UpToNul(a.text);
      out = Padded(out, text.data(), text.size(), false, c.width, false);
    } else {
      out = Number(out, a.number, c.letter == 'X', c.width, c.zero_pad);
    }
  }
  return out;
}

PreparedFormat::PreparedFormat(std::string_view format) {
  auto literal = [&](char c) {
    if (literal_size_ < kMaxText) text_[literal_size_++] = c;
  };
  const char* f = format.data();
  const char* const end = f + format.size();
  while (f < end) {
    if (*f != '%' || f + 1 == end) {
      literal(*f++);
      continue;
    }
    if (*++f == '%') {
      literal(*f++);
      continue;
    }
    Conversion c = ParseConversion(f, end);
    if (c.letter == 0 || count_ == kMaxNumbers) break;
    numbers_[count_++] = {literal_size_, c.letter == 'X', c.zero_pad, c.width};
  }
  // Room for CopyShort's fixed 16-byte moves, too.
  bound_ = literal_size_ + static_cast<size_t>(count_) * (kNumberRoom + kMaxWidth) + 16;
}

char* PreparedFormat::Write(char* out, std::initializer_list<long long> numbers,
                            char** number_ends) const {
  const long long* number = numbers.begin();
  size_t at = 0;
  for (int i = 0; i < count_ && number != numbers.end(); ++i) {
    const NumberSlot& c = numbers_[i];
    out = CopyShort(out, text_ + at, c.literal_end - at);
    at = c.literal_end;
    long long v = *number++;
    if (!c.hex && c.width == 0 && v >= 0 && v <= 0xFFFFFFFFLL) {
      out = Decimal(out, static_cast<uint32_t>(v));
    } else {
      out = Number(out, v, c.hex, c.width, c.zero_pad);
    }
    if (number_ends != nullptr) number_ends[i] = out;
  }
  return CopyShort(out, text_ + at, literal_size_ - at);
}

void AppendFormat(std::string& out, std::string_view format,
                  std::initializer_list<FormatArg> args) {
  size_t bound = FormatBound(format, args);
  // Short texts are made on the stack, so that a result that fits the
  // string's own storage (a temporary file name, say) needs no heap memory:
  // a spill names its file when memory is short.
  char small[256];
  if (bound <= sizeof small) {
    out.append(small, static_cast<size_t>(FormatInto(small, format, args) - small));
    return;
  }
  size_t used = out.size();
  out.resize(used + bound);
  char* end = FormatInto(out.data() + used, format, args);
  out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace dix
