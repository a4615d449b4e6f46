/*
 * Converts UTF-8 to GB2312 through one converter; whether text encodes is found by trial
 * conversion, remembered per single character.
 */
#include "dicconv/gb2312_encoder.h"

#include "base/failure.h"
#include "base/memory_reserve.h"
#include "dicconv/code_points.h"
#include "dicconv/dicconv_messages.h"

namespace dix::dicconv {

Gb2312Encoder::Gb2312Encoder() : converter_("GB2312", "UTF-8") {
  // Asked first, so that lack of memory is not reported as a missing conversion.
  if (converter_.out_of_memory()) MemoryReserve::OutOfMemory();
  if (!converter_.ok()) Fail(msg::kNoConverter);
}

bool Gb2312Encoder::Append(std::string_view utf8, std::string& out) {
  return converter_.Append(utf8, out);
}

bool Gb2312Encoder::Encodes(std::string_view utf8) {
  scratch_.clear();
  return Append(utf8, scratch_);
}

bool Gb2312Encoder::Has(char32_t c) {
  // The false only holds the place until the trial below; a repeated character skips it.
  auto [at, added] = has_.try_emplace(c, false);
  if (added) {
    std::string utf8;
    AppendUtf8(c, utf8);
    at->second = Encodes(utf8);
  }
  return at->second;
}

}  // namespace dix::dicconv
