#include "reader/text_conversion.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "reader/dixread.h"

namespace dix::reader {
namespace {

// Dictionaries called GB2312 now and then carry a GBK character; GB18030
// reads GB2312 the same and shows those too.
constexpr const char* kDictionaryCharset = "GB18030";
constexpr const char* kQueryCharset = "GB2312";
constexpr const char* kTerminalCharset = "UTF-8";

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  /// Converts `text` into `out`, calling `on_bad` with the rest of the input
  /// where a byte cannot be converted; it returns how many bytes to skip, or
  /// 0 to give up (the result is then false).
  template <class OnBad>
  bool Run(std::string_view text, std::string& out, OnBad on_bad) {
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char buffer[256];
    while (in_left > 0) {
      char* put = buffer;
      size_t room = sizeof buffer;
      size_t done = iconv(cd_, &in, &in_left, &put, &room);
      out.append(buffer, static_cast<size_t>(put - buffer));
      if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
      size_t skip = on_bad(in_left);
      if (skip == 0) return false;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      in += skip;
      in_left -= skip;
    }
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<std::string> Utf8ToGb2312(std::string_view text) {
  Converter converter(kQueryCharset, kTerminalCharset);
  std::string out;
  if (!converter.ok() || !converter.Run(text, out, [](size_t) { return size_t{0}; })) {
    return std::nullopt;
  }
  return out;
}

std::string Gb2312ToUtf8(std::string_view text) {
  Converter converter(kTerminalCharset, kDictionaryCharset);
  std::string out;
  if (!converter.ok()) return std::string(text);
  converter.Run(text, out, [&](size_t) {
    out.push_back('?');
    return size_t{1};
  });
  return out;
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
