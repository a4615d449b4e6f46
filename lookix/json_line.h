// A dictionary line as one JSON object, for scripts:
// {"offset":87,"headword":"大","reading":"da4","senses":["big","large"]}
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dix::lookix {

/// The JSON object (one line, with its line feed) of the GB2312 line `line`
/// found at `offset`, its texts in UTF-8; with `marks` the reading and the
/// senses' cross-references in tone marks.
std::string JsonLine(uint32_t offset, std::string_view line, bool marks = false);

}  // namespace dix::lookix
