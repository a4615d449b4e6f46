// The word limit a forward index was built with. The index does not record
// it; only builds of its dictionary with one limit after another tell.
#pragma once

#include <optional>

#include "check/dictionary_text.h"
#include "check/index_image.h"

namespace dix::check {

/// The smallest word limit other than `tried` with which the forward
/// builder writes exactly `image` from `dictionary`, if there is one.
/// Builds with a larger limit index more senses, so their indexes never
/// shrink: the limit is searched for by size, a limit just above `tried`
/// in two or three builds, any other in about 30 at most.
std::optional<int> FindWordLimit(const IndexImage& image, const DictionaryText& dictionary,
                                 int tried);

}  // namespace dix::check
