// Between the dictionary's GB2312 and the terminal's UTF-8, through the C
// library's iconv.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dix::lookix {

/// `text` (UTF-8) in GB2312; none when it is not valid UTF-8 or holds a
/// character GB2312 does not have.
std::optional<std::string> Utf8ToGb2312(std::string_view text);

/// `text` (GB2312) in UTF-8. A byte that starts no character is shown as
/// "?", and the conversion goes on after it.
std::string Gb2312ToUtf8(std::string_view text);

/// Whether `bytes` are exactly one GB2312 hanzi: lead byte B0-F7, trail
/// byte A1-FE.
bool IsGb2312Hanzi(std::string_view bytes);

}  // namespace dix::lookix
