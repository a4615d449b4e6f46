#include "reader/text_conversion.h"

#include <cstdint>
#include <cstring>

#include "common/iconv_converter.h"
#include "reader/dixread.h"

namespace dix::reader {
namespace {

// Dictionaries called GB2312 now and then carry a GBK character; GB18030
// reads GB2312 the same and shows those too.
constexpr const char* kDictionaryCharset = "GB18030";
constexpr const char* kQueryCharset = "GB2312";
constexpr const char* kTerminalCharset = "UTF-8";

}  // namespace

std::optional<std::string> Utf8ToGb2312(std::string_view text) {
  IconvConverter converter(kQueryCharset, kTerminalCharset);
  std::string out;
  if (!converter.ok() || !converter.Append(text, out)) return std::nullopt;
  return out;
}

std::string Gb2312ToUtf8(std::string_view text) {
  std::string out;
  Utf8Writer().Append(text, out);
  return out;
}

Utf8Writer::Utf8Writer() : converter_(kTerminalCharset, kDictionaryCharset) {}

void Utf8Writer::Append(std::string_view text, std::string& out) {
  if (!converter_.ok()) {
    out.append(text);
    return;
  }
  converter_.Append(text, out, "?");
}

bool IsGb2312Hanzi(std::string_view bytes) {
  if (bytes.size() != 2) return false;
  auto lead = static_cast<uint8_t>(bytes[0]);
  auto trail = static_cast<uint8_t>(bytes[1]);
  return lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

namespace {

int Deliver(std::optional<std::string> converted, char* out, size_t size, size_t* written) {
  if (written != nullptr) *written = 0;
  if (!converted) return DIX_ECONVERT;
  if (converted->size() > size) return DIX_ECONVERT;
  std::memcpy(out, converted->data(), converted->size());
  if (converted->size() < size) out[converted->size()] = '\0';
  if (written != nullptr) *written = converted->size();
  return DIX_OK;
}

template <class Convert>
int Into(const char* text, size_t length, char* out, size_t size, size_t* written,
         Convert convert) {
  if ((text == nullptr && length > 0) || (out == nullptr && size > 0)) return DIX_EMISUSE;
  try {
    return Deliver(convert(std::string_view(text == nullptr ? "" : text, length)), out, size,
                   written);
  } catch (const std::bad_alloc&) {
    return DIX_ENOMEM;
  }
}

}  // namespace

int ToGb2312(const char* text, size_t length, char* out, size_t size, size_t* written) {
  return Into(text, length, out, size, written, Utf8ToGb2312);
}

int ToUtf8(const char* text, size_t length, char* out, size_t size, size_t* written) {
  return Into(text, length, out, size, written,
              [](std::string_view t) { return std::optional<std::string>(Gb2312ToUtf8(t)); });
}

}  // namespace dix::reader
