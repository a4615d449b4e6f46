// The index a build of a dictionary writes, made in memory by the builders'
// own runs, so that a check compares with exactly what they would write.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "index_format/layout.h"

namespace dix::check {

struct Rebuilt {
  std::optional<std::string> index;  ///< the index's bytes, when the build completed
  std::string failure;               ///< otherwise the builder's message
};

/// Runs the builder of `values` (WORDIX with `word_limit`, or HANZIX) on
/// `dictionary` in memory (its bytes read where they are, not copied) and
/// returns the index it writes. A build that runs out of memory throws
/// std::bad_alloc: that is no fault of the index.
Rebuilt RebuildIndex(const IndexLayout& values, std::shared_ptr<const std::string> dictionary,
                     int word_limit);

}  // namespace dix::check
