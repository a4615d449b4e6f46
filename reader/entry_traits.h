// What an entry line tells of how common its word is, as the rankings of
// the lookups read it: each trait defined once here.
#pragma once

#include <cstdint>
#include <string_view>

#include "index_format/lower_case.h"

namespace dix::reader {

/// Whether every character of `headword` is a hanzi of GB2312's first
/// level (lead bytes B0-D7), the 3755 common ones.
inline bool AllFirstLevel(std::string_view headword) {
  if (headword.empty() || headword.size() % 2 != 0) return false;
  for (size_t i = 0; i < headword.size(); i += 2) {
    const auto lead = static_cast<uint8_t>(headword[i]);
    if (lead < 0xB0 || lead > 0xD7) return false;
  }
  return true;
}

/// Whether `sense`, an entry's first, only sends the reader elsewhere
/// ("variant of ...", "see ..."): the entry it names is the one to show
/// first.
inline bool IsReference(std::string_view sense) {
  for (std::string_view lead : {"variant of ", "old variant of ", "archaic variant of ", "see ",
                                "used in ", "erhua variant of "}) {
    if (sense.starts_with(lead)) return true;
  }
  return false;
}

/// Whether `reading` (trimmed) marks a proper noun: CC-CEDICT writes the
/// readings of names with a capital.
inline bool IsProperReading(std::string_view reading) {
  return !reading.empty() && IsAsciiUpper(reading[0]);
}

}  // namespace dix::reader
