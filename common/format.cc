#include "common/format.h"

#include <cstring>

namespace dix {
namespace {

void AppendPadded(std::string& out, std::string_view digits, bool negative, int width,
                  bool zero_pad) {
  int length = static_cast<int>(digits.size()) + (negative ? 1 : 0);
  if (zero_pad) {
    if (negative) out.push_back('-');
    out.append(width > length ? width - length : 0, '0');
  } else {
    out.append(width > length ? width - length : 0, ' ');
    if (negative) out.push_back('-');
  }
  out.append(digits);
}

void AppendNumber(std::string& out, long long value, bool hex, int width, bool zero_pad) {
  char digits[24];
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
    do {
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
  }
  AppendPadded(out, std::string_view(p, static_cast<size_t>(end - p)), negative, width, zero_pad);
}

}  // namespace

void AppendFormat(std::string& out, std::string_view format,
                  std::initializer_list<FormatArg> args) {
  const FormatArg* arg = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    size_t percent = format.find('%', i);
    if (percent == std::string_view::npos || percent + 1 == format.size()) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, percent - i));
    i = percent + 1;
    if (format[i] == '%') {
      out.push_back('%');
      continue;
    }
    bool zero_pad = false;
    if (format[i] == '0') {
      zero_pad = true;
      ++i;
    }
    int width = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      width = width * 10 + (format[i++] - '0');
    }
    while (i < format.size() && format[i] == 'l') ++i;
    if (i == format.size() || arg == args.end()) break;
    char conversion = format[i];
    const FormatArg& a = *arg++;
    if (conversion == 's') {
      std::string_view text = a.text;
      size_t nul = text.find('\0');
      if (nul != std::string_view::npos) text = text.substr(0, nul);
      AppendPadded(out, text, false, width, false);
    } else {
      AppendNumber(out, a.number, conversion == 'X', width, zero_pad);
    }
  }
}

}  // namespace dix
