// What an index says about its dictionary, checked against the dictionary
// itself before any of it is used: every item inside the dictionary, at the
// start of a line read, and above the item before it.
#pragma once

#include <optional>
#include <string>

#include "check/dictionary_text.h"
#include "check/index_image.h"

namespace dix::check {

/// The first fault of the slot of `key` against `dictionary`: an item past
/// the dictionary's end, one where no line read begins, one that repeats or
/// is below the item before it; in the reverse layout also a first-entry
/// value that is neither such a line start nor the dictionary's length.
/// REQUIRES: `image` has no structure fault.
std::optional<std::string> SlotFault(const IndexImage& image, int key,
                                     const DictionaryText& dictionary);

}  // namespace dix::check
