// The integrity check of an index against its dictionary.
#pragma once

#include <optional>
#include <string>

#include "check/dictionary_text.h"
#include "check/index_image.h"

namespace dix::lookix {

/// The first fault of `image` as an index of `dictionary`, in this order:
/// its structure; every slot's items against the dictionary; then every
/// slot compared with the index a build of the dictionary writes (the
/// forward builder with `word_limit`), first-entry value and items; and
/// finally the whole file byte for byte. None when the index is exactly
/// what a build writes.
std::optional<std::string> CheckIndex(const IndexImage& image, const DictionaryText& dictionary,
                                      int word_limit);

}  // namespace dix::lookix
