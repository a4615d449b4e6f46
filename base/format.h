// Printf-style formatting for the system's messages, without the C varargs
// machinery: every message is one literal format string, so one grep finds
// the code that prints it, and the hot progress lines stay cheap.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace dix {

/// One argument of a message: a signed integer or a text.
struct FormatArg {
  FormatArg(int v) : number(v) {}
  FormatArg(long v) : number(v) {}
  FormatArg(long long v) : number(v) {}
  FormatArg(unsigned v) : number(v) {}
  FormatArg(unsigned long v) : number(static_cast<long long>(v)) {}
  FormatArg(const char* s) : is_text(true), text(s) {}
  FormatArg(std::string_view s) : is_text(true), text(s) {}
  FormatArg(const std::string& s) : is_text(true), text(s) {}

  bool is_text = false;
  long long number = 0;
  std::string_view text;
};

/// Appends `format` with its arguments to `out`. Understands the conversions
/// the messages use: %d %ld %X %s %%, with an optional 0 flag and width.
/// %X prints the low 32 bits in upper-case hex. A text argument for %s is
/// cut at its first NUL, as C's %s would stop there.
void AppendFormat(std::string& out, std::string_view format, std::initializer_list<FormatArg> args);

/// The most bytes FormatInto can write for `format` and `args`.
size_t FormatBound(std::string_view format, std::initializer_list<FormatArg> args);

/// Writes `format` with its arguments at `out`, which has room for
/// FormatBound bytes; returns the end of what was written.
char* FormatInto(char* out, std::string_view format, std::initializer_list<FormatArg> args);

/// A format of numbers alone (%d %ld %X with flags and width), taken apart
/// once so that printing it -- a progress line per dictionary line, per key
/// of a spill or a join -- costs a few copies and the digits.
class PreparedFormat {
 public:
  /// Needs no memory from the heap (a spill prints with one when memory is
  /// short). REQUIRES: `format` has at most kMaxNumbers conversions, none of
  /// them %s, and at most kMaxText bytes of literal text.
  explicit PreparedFormat(std::string_view format);

  static constexpr int kMaxNumbers = 4;
  static constexpr size_t kMaxText = 96;

  /// The most bytes Write can produce.
  size_t bound() const { return bound_; }
  /// Writes the format with `numbers` at `out`; returns the end. With
  /// `number_ends`, stores there where the digits of each number end.
  char* Write(char* out, std::initializer_list<long long> numbers,
              char** number_ends = nullptr) const;
  /// Conversions in the format.
  int count() const { return count_; }
  /// Whether conversion `i` prints in decimal.
  bool decimal(int i) const { return !numbers_[i].hex; }

 private:
  struct NumberSlot {
    size_t literal_end;  // end of the literal text before it, in text_
    bool hex;
    bool zero_pad;
    int width;
  };
  char text_[kMaxText + 16] = {};  // the literal parts, back to back, then padding
  size_t literal_size_ = 0;
  NumberSlot numbers_[kMaxNumbers];
  int count_ = 0;
  size_t bound_ = 0;
};

/// Returns `format` filled with `args`.
template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  std::string out;
  AppendFormat(out, format, {FormatArg(args)...});
  return out;
}

}  // namespace dix
