// Typography that GB2312 lacks, rendered in what it has.
#pragma once

#include <string>
#include <string_view>

#include "dicconv/gb2312_encoder.h"

namespace dix::dicconv {

/// `senses` (valid UTF-8) with each character GB2312 lacks, together with
/// the combining marks after it, rewritten where that gives text GB2312 has:
/// first its composed form (e + U+0301 is é, which GB2312 has); then, for
/// dashes and middle dots, the GB2312 character of that kind; otherwise the
/// canonical decomposition without its marks, with typographic characters
/// lumped to ASCII (ö is o, a no-break space a space). Characters no way
/// helps stay as they are.
std::string PlainTypography(std::string_view senses, Gb2312Encoder& encoder);

}  // namespace dix::dicconv
