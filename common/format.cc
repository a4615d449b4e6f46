/*
 * Expands printf-like formats into memory the caller provides. FormatBound gives a size that
 * suffices for a format and its arguments, and FormatInto then writes without checking for room,
 * so the two must be given the same format and arguments. AppendFormat does both on a string: it
 * grows it to the bound, writes, and cuts it back to what was used. Number renders digits and
 * Padded sets sign and padding.
 */
#include "common/format.h"

#include <cstring>

namespace dix {
namespace {

// Widths beyond this are cut to it; the messages use at most 5.
constexpr int kMaxWidth = 64;
// Room one number takes at the most, before padding.
constexpr size_t kNumberRoom = 24;

// Zeros go between sign and digits, spaces before the sign: -5 at width 4 gives "-005" or "  -5".
char* Padded(char* out, const char* text, size_t length, bool negative, int width, bool zero_pad) {
  int shown = static_cast<int>(length) + (negative ? 1 : 0);
  int pad = width > shown ? width - shown : 0;
  if (zero_pad) {
    if (negative) *out++ = '-';
    std::memset(out, '0', static_cast<size_t>(pad));
    out += pad;
  } else {
    std::memset(out, ' ', static_cast<size_t>(pad));
    out += pad;
    if (negative) *out++ = '-';
  }
  std::memcpy(out, text, length);
  return out + length;
}

// Fills `digits` from its end backwards, lowest digit first, so `p` stops on the leading digit.
// The do loops run at least once, which makes zero print as "0".
char* Number(char* out, long long value, bool hex, int width, bool zero_pad) {
  char digits[kNumberRoom];
  char* end = digits + sizeof digits;
  char* p = end;
  bool negative = false;
  if (hex) {
    // Hex keeps the low 32 bits only: -1 prints as FFFFFFFF.
    auto v = static_cast<uint32_t>(value);
    do {
      *--p = "0123456789ABCDEF"[v & 15];
      v >>= 4;
    } while (v != 0);
  } else {
    negative = value < 0;
    // Negated as unsigned, since negating the lowest long long would overflow.
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value)
                                    : static_cast<unsigned long long>(value);
    do {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
  }
  return Padded(out, p, static_cast<size_t>(end - p), negative, width, zero_pad);
}

std::string_view UpToNul(std::string_view text) {
  size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

}  // namespace

// Counts the whole format plus the largest text or number and full padding per argument: "%5d"
// with one number gives 3 + 24 + 64 = 91.
size_t FormatBound(std::string_view format, std::initializer_list<FormatArg> args) {
  size_t bound = format.size();
  for (const FormatArg& a : args) bound += (a.is_text ? a.text.size() : kNumberRoom) + kMaxWidth;
  return bound;
}

// Returns the end of the output and writes no NUL after it.
char* FormatInto(char* out, std::string_view format, std::initializer_list<FormatArg> args) {
  const FormatArg* arg = args.begin();
  const char* f = format.data();
  const char* const end = f + format.size();
  while (f < end) {
    const char* percent =
        static_cast<const char*>(std::memchr(f, '%', static_cast<size_t>(end - f)));
    // With no "%" left, or one as the very last character, the rest is copied as it stands.
    if (percent == nullptr || percent + 1 == end) {
      std::memcpy(out, f, static_cast<size_t>(end - f));
      return out + (end - f);
    }
    std::memcpy(out, f, static_cast<size_t>(percent - f));
    out += percent - f;
    f = percent + 1;
    if (*f == '%') {
      *out++ = '%';
      ++f;
      continue;
    }
    bool zero_pad = false;
    if (*f == '0') {
      zero_pad = true;
      ++f;
    }
    int width = 0;
    while (f < end && *f >= '0' && *f <= '9') {
      width = width * 10 + (*f++ - '0');
      // Cut at every digit, so a long run of digits can't overflow `width`, and padding stays
      // within FormatBound's allowance.
      if (width > kMaxWidth) width = kMaxWidth;
    }
    while (f < end && *f == 'l') ++f;
    // A conversion that is cut short or has no argument left ends the output here; the rest of the
    // format is dropped.
    if (f == end || arg == args.end()) break;
    char conversion = *f++;
    const FormatArg& a = *arg++;
    if (conversion == 's') {
      std::string_view text = UpToNul(a.text);
      out = Padded(out, text.data(), text.size(), false, width, false);
    } else {
      // Letters other than "s" and "X" all print in decimal.
      out = Number(out, a.number, conversion == 'X', width, zero_pad);
    }
  }
  return out;
}

void AppendFormat(std::string& out, std::string_view format,
                  std::initializer_list<FormatArg> args) {
  size_t used = out.size();
  out.resize(used + FormatBound(format, args));
  char* end = FormatInto(out.data() + used, format, args);
  out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace dix
