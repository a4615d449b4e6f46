// The parts of a dictionary line: "HEADWORD [reading] /sense/sense/".
#pragma once

#include <string_view>
#include <vector>

namespace dix::reader {

struct EntryFields {
  std::string_view headword;
  std::string_view reading;  ///< between the brackets; empty when there are none
  std::vector<std::string_view> senses;
};

/// The parts of `line` (GB2312, its line end allowed), each trimmed of
/// spaces and tabs; empty senses are left out, and so is what stands before
/// the first "/". The views point into `line`.
EntryFields SplitEntry(std::string_view line);

}  // namespace dix::reader
