// Entry lines whose headword is no GB2312 text, counted as a builder scans:
// a dictionary in another encoding (UTF-8 given by mistake) gives an index
// of nothing useful, and the run says so once the scan is over.
#pragma once

#include <cstdint>
#include <string>

#include "base/console.h"
#include "index_format/entry_lines.h"

namespace dix {

class HeadwordEncoding {
 public:
  /// Looks at the entry line `text` (NUL-terminated) at `offset`.
  void Entry(const char* text, int32_t offset) {
    if (!StartsWithGb2312Text(text) && strange_++ == 0) first_strange_ = offset;
  }

  /// Prints the warning, as `program` about `dictionary`, when an entry
  /// line seen was no GB2312 text.
  void Warn(Console& console, const char* program, const std::string& dictionary) const;

 private:
  long strange_ = 0;
  int32_t first_strange_ = 0;
};

}  // namespace dix
