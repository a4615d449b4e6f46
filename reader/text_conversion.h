// Between the dictionary's GB2312 and the terminal's UTF-8, by the table
// of GB2312 (gb2312_table.h): no lock and no allocation of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dix::reader {

/// Whether the C library gave the GB2312 table; without it every
/// conversion below fails (Gb2312ToUtf8 and Utf8Writer throw
/// std::runtime_error).
bool HaveGb2312();

/// `text` (UTF-8) in GB2312; none when it is not valid UTF-8 or holds a
/// character GB2312 does not have.
std::optional<std::string> Utf8ToGb2312(std::string_view text);

/// `text` (GB2312) in UTF-8. Each byte that is no part of a GB2312
/// character is shown as "?" (a code of two code bytes that GB2312 leaves
/// unassigned as "??"), and the conversion goes on after it.
std::string Gb2312ToUtf8(std::string_view text);

/// The same for many texts in turn, appending.
class Utf8Writer {
 public:
  Utf8Writer();
  /// Appends `text` (GB2312) in UTF-8 to `out`, as Gb2312ToUtf8 gives it.
  void Append(std::string_view text, std::string& out);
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
