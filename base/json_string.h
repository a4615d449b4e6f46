// Texts as JSON strings.
#pragma once

#include <string>
#include <string_view>

namespace dix {

/// Appends `text` (UTF-8) to `out` as a JSON string, quotes included:
/// quotation mark, backslash and control characters escaped, "</" written
/// "<\/" so that the string can stand inside an HTML script element.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace dix
