// UTF-8 as Unicode defines its well-formed byte sequences (Table 3-7 of
// the standard): the one decoder of every program and the reader library.
// Overlong forms, surrogates (U+D800-U+DFFF), code points past U+10FFFF
// (and so lead bytes F5-FF), stray continuation bytes and sequences cut
// short are no UTF-8. Standard library only.
#pragma once

#include <cstddef>
#include <string_view>

namespace dix {

/// What NextUtf8 gives for bytes that are no UTF-8.
inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

/// The character that starts at text[at], with `at` moved past it; or
/// kNotUtf8, `at` left as it was, when the bytes there are no well-formed
/// UTF-8. REQUIRES: at < text.size().
char32_t NextUtf8(std::string_view text, size_t& at);

/// Whether the whole of `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

/// Whether `byte` continues a character (10xxxxxx) rather than starts one.
inline bool IsUtf8Continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

/// The first `most` bytes of `text`, or fewer, so as not to end inside a
/// character; all of it when it has no more.
inline std::string_view Utf8Prefix(std::string_view text, size_t most) {
  if (text.size() <= most) return text;
  while (most > 0 && IsUtf8Continuation(text[most])) --most;
  return text.substr(0, most);
}

}  // namespace dix
