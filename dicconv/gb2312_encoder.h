// UTF-8 to GB2312 (EUC-CN bytes) through the C library's iconv.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "base/iconv_converter.h"

namespace dix::dicconv {

class Gb2312Encoder {
 public:
  /// Ends the run when the C library has no such conversion.
  Gb2312Encoder();

  /// Appends `utf8` (valid UTF-8) in GB2312 to `out`. Returns false, leaving
  /// `out` as it was, when a character of it has no GB2312 form.
  bool Append(std::string_view utf8, std::string& out);

  /// True when `utf8` (valid UTF-8) has a GB2312 form.
  bool Encodes(std::string_view utf8);
  /// True when the character `c` has a GB2312 form.
  bool Has(char32_t c);

 private:
  IconvConverter converter_;
  std::string scratch_;
  std::unordered_map<char32_t, bool> has_;  // characters asked about so far
};

}  // namespace dix::dicconv
