// The word limit a forward index was built with. The index does not record
// it; only builds of its dictionary with one limit after another tell.
#pragma once

#include <cstddef>
#include <optional>

#include "check/dictionary_text.h"
#include "check/index_image.h"

namespace dix::check {

/// The smallest word limit other than `tried` with which the forward
/// builder writes exactly `image` from `dictionary`, if there is one.
/// Builds with a larger limit index more senses, so their indexes never
/// shrink: the limit is searched for by size, a limit just above `tried`
/// in two or three builds, any other in about 30 at most. `tried_size` is
/// the size of the index a build with `tried` writes (SIZE_MAX when that
/// build fails), when the caller made it and found it is not `image`;
/// otherwise that build is made here.
std::optional<int> FindWordLimit(const IndexImage& image, const DictionaryText& dictionary,
                                 int tried, std::optional<size_t> tried_size = std::nullopt);

}  // namespace dix::check
