// A conversion between character sets through the C library's iconv, kept
// open for many texts. Not for the builders, which need none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dix {

class IconvConverter {
 public:
  /// Opens the conversion from `from` to `to`; see ok().
  IconvConverter(const char* to, const char* from);
  ~IconvConverter();
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  /// Whether the C library has the conversion.
  bool ok() const { return ok_; }
  /// Whether the conversion could not be opened for lack of memory.
  bool out_of_memory() const { return out_of_memory_; }

  /// Appends `text` converted to `out`. Where a byte cannot be converted,
  /// `replacement` is appended instead and the conversion goes on after the
  /// byte; without one (null) the call fails. Returns false, leaving `out`
  /// as it was, on failure. REQUIRES: ok().
  bool Append(std::string_view text, std::string& out, const char* replacement = nullptr);

 private:
  void* handle_;  // iconv_t
  bool ok_;
  bool out_of_memory_ = false;
};

}  // namespace dix
