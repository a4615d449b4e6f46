#include "reader/text_conversion.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "base/utf8.h"
#include "reader/dixread.h"
#include "reader/gb2312_table.h"

namespace dix::reader {
namespace {

/// Puts the UTF-8 of the GB2312 character `c` (0: none, "??") at `out`,
/// which has room for 3 bytes; returns the bytes it takes.
size_t PutCharacter(char16_t c, char* out) {
  if (c == 0) {
    out[0] = out[1] = '?';
    return 2;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | c >> 12);
  out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

/// Whether the byte at `i` of `text` and the one after it make a code.
bool IsCodeAt(std::string_view text, size_t i) {
  return Gb2312Table::IsCodeByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() &&
         Gb2312Table::IsCodeByte(static_cast<unsigned char>(text[i + 1]));
}

/// Writes `text` (GB2312) in UTF-8 into `out`, never past `room` bytes;
/// returns the bytes the whole text takes, which exceed `room` when it does
/// not fit.
size_t WriteUtf8(const Gb2312Table& table, std::string_view text, char* out, size_t room) {
  // A character never takes more than half as much again as its bytes
  // (two bytes become at most three), so with that much room no write
  // needs a check: ASCII goes eight bytes at a time.
  if (room >= text.size() + (text.size() + 1) / 2) {
    size_t at = 0;
    size_t i = 0;
    while (i < text.size()) {
      uint64_t eight;
      if (text.size() - i >= sizeof eight) {
        std::memcpy(&eight, text.data() + i, sizeof eight);
        if ((eight & 0x8080808080808080u) == 0) {
          std::memcpy(out + at, &eight, sizeof eight);
          at += sizeof eight;
          i += sizeof eight;
          continue;
        }
      }
      const auto lead = static_cast<unsigned char>(text[i]);
      if (lead < 0x80) {
        out[at++] = static_cast<char>(lead);
        ++i;
      } else if (!IsCodeAt(text, i)) {
        // A byte that cannot start a code stands alone, so that the byte
        // after it (an ASCII letter, say) is read for itself.
        out[at++] = '?';
        ++i;
      } else {
        at +=
            PutCharacter(table.Character(lead, static_cast<unsigned char>(text[i + 1])), out + at);
        i += 2;
      }
    }
    return at;
  }
  size_t at = 0;
  char bytes[3];
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t n = 1;
    if (lead < 0x80) {
      bytes[0] = static_cast<char>(lead);
    } else if (!IsCodeAt(text, i)) {
      bytes[0] = '?';
    } else {
      n = PutCharacter(table.Character(lead, static_cast<unsigned char>(text[++i])), bytes);
    }
    for (size_t k = 0; k < n; ++k, ++at) {
      if (at < room) out[at] = bytes[k];
    }
  }
  return at;
}

/// Writes `text` (UTF-8) in GB2312 into `out`, never past `room` bytes;
/// returns the bytes the whole text takes (more than `room` when it does
/// not fit; never more than text.size()), or none when a character is
/// malformed or not in GB2312.
std::optional<size_t> WriteGb2312(const Gb2312Table& table, std::string_view text, char* out,
                                  size_t room) {
  size_t at = 0;
  auto put = [&](char byte) {
    if (at < room) out[at] = byte;
    ++at;
  };
  for (size_t i = 0; i < text.size();) {
    const char32_t c = NextUtf8(text, i);
    if (c == kNotUtf8) return std::nullopt;
    if (c < 0x80) {
      put(static_cast<char>(c));
      continue;
    }
    const uint16_t code = table.Code(c);
    if (code == 0) return std::nullopt;
    put(static_cast<char>(code >> 8));
    put(static_cast<char>(code & 0xFF));
  }
  return at;
}

const Gb2312Table& TableOrThrow() {
  const Gb2312Table& table = Gb2312Table::Get();
  if (!table.ok()) throw std::runtime_error("The C library cannot convert GB2312 to UTF-8");
  return table;
}

}  // namespace

bool HaveGb2312() {
  return Gb2312Table::Get().ok();
}

std::optional<std::string> Utf8ToGb2312(std::string_view text) {
  const Gb2312Table& table = Gb2312Table::Get();
  if (!table.ok()) return std::nullopt;
  std::string out(text.size(), '\0');
  const std::optional<size_t> written = WriteGb2312(table, text, out.data(), out.size());
  if (!written) return std::nullopt;
  out.resize(*written);
  return out;
}

std::string Gb2312ToUtf8(std::string_view text) {
  std::string out;
  Utf8Writer().Append(text, out);
  return out;
}

Utf8Writer::Utf8Writer() {
  TableOrThrow();
}

void Utf8Writer::Append(std::string_view text, std::string& out) {
  const size_t old = out.size();
  // Two GB2312 bytes become three UTF-8 bytes at most; anything else one.
  out.resize(old + text.size() + text.size() / 2 + 1);
  const size_t written = WriteUtf8(TableOrThrow(), text, out.data() + old, out.size() - old);
  out.resize(old + written);
}

bool IsGb2312Hanzi(std::string_view bytes) {
  if (bytes.size() != 2) return false;
  auto lead = static_cast<uint8_t>(bytes[0]);
  auto trail = static_cast<uint8_t>(bytes[1]);
  return lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

namespace {

/// Ends a C API conversion that wrote `count` bytes into `out` (`size`).
int Finish(size_t count, char* out, size_t size, size_t* written) {
  if (count > size) return DIX_ECONVERT;
  if (count < size) out[count] = '\0';
  if (written != nullptr) *written = count;
  return DIX_OK;
}

bool Misused(const char* text, size_t length, const char* out, size_t size) {
  return (text == nullptr && length > 0) || (out == nullptr && size > 0);
}

}  // namespace

int ToGb2312(const char* text, size_t length, char* out, size_t size, size_t* written) {
  if (written != nullptr) *written = 0;
  if (Misused(text, length, out, size)) return DIX_EMISUSE;
  const Gb2312Table& table = Gb2312Table::Get();
  if (!table.ok()) return DIX_ECONVERT;
  const std::optional<size_t> count =
      WriteGb2312(table, std::string_view(text == nullptr ? "" : text, length), out, size);
  return count ? Finish(*count, out, size, written) : DIX_ECONVERT;
}

int ToUtf8(const char* text, size_t length, char* out, size_t size, size_t* written) {
  if (written != nullptr) *written = 0;
  if (Misused(text, length, out, size)) return DIX_EMISUSE;
  const Gb2312Table& table = Gb2312Table::Get();
  if (!table.ok()) return DIX_ECONVERT;
  const size_t count =
      WriteUtf8(table, std::string_view(text == nullptr ? "" : text, length), out, size);
  return Finish(count, out, size, written);
}

}  // namespace dix::reader
