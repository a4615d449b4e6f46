// Between the dictionary's GB2312 and the terminal's UTF-8, through the C
// library's iconv.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/iconv_converter.h"

namespace dix::reader {

/// `text` (UTF-8) in GB2312; none when it is not valid UTF-8 or holds a
/// character GB2312 does not have.
std::optional<std::string> Utf8ToGb2312(std::string_view text);

/// `text` (GB2312) in UTF-8. A byte that starts no character is shown as
/// "?", and the conversion goes on after it.
std::string Gb2312ToUtf8(std::string_view text);

/// The same for many texts in turn, with one conversion kept open.
class Utf8Writer {
 public:
  Utf8Writer();
  /// Appends `text` (GB2312) in UTF-8 to `out`, as Gb2312ToUtf8 gives it.
  void Append(std::string_view text, std::string& out);

 private:
  IconvConverter converter_;
};

/// Whether `bytes` are exactly one GB2312 hanzi: lead byte B0-F7, trail
/// byte A1-FE.
bool IsGb2312Hanzi(std::string_view bytes);

/// The C API's forms of the two conversions: into `out` (room for `size`
/// bytes, a NUL added when room is left), the count in `*written`.
/// Return DIX_OK, DIX_EMISUSE or DIX_ECONVERT.
int ToGb2312(const char* text, size_t length, char* out, size_t size, size_t* written);
int ToUtf8(const char* text, size_t length, char* out, size_t size, size_t* written);

}  // namespace dix::reader
