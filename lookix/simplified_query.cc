#include "lookix/simplified_query.h"

#include <opencc.h>

#include <mutex>

#include "base/utf8.h"
#include "reader/text_conversion.h"

namespace dix {
namespace {

/// The one converter of the process, opened at its first use; none when
/// OpenCC cannot open its configuration.
class T2s {
 public:
  T2s() : handle_(opencc_open("t2s.json")) {}
  ~T2s() {
    if (opened()) opencc_close(handle_);
  }
  T2s(const T2s&) = delete;
  T2s& operator=(const T2s&) = delete;

  std::optional<std::string> Convert(std::string_view text) {
    if (!opened()) return std::nullopt;
    // OpenCC promises nothing of one converter used by several threads.
    std::lock_guard<std::mutex> lock(mutex_);
    char* converted = opencc_convert_utf8(handle_, text.data(), text.size());
    if (converted == nullptr) return std::nullopt;
    std::string out(converted);
    opencc_convert_utf8_free(converted);
    return out;
  }

 private:
  bool opened() const { return handle_ != reinterpret_cast<opencc_t>(-1); }

  opencc_t handle_;
  std::mutex mutex_;
};

}  // namespace

std::optional<std::string> SimplifiedQuery(std::string_view query) {
  // OpenCC reads past the end of bytes that are no UTF-8.
  if (query.empty() || !IsUtf8(query) || reader::Utf8ToGb2312(query)) return std::nullopt;
  static T2s t2s;
  std::optional<std::string> simplified = t2s.Convert(query);
  if (!simplified || *simplified == query || !reader::Utf8ToGb2312(*simplified)) {
    return std::nullopt;
  }
  return simplified;
}

}  // namespace dix
