// The keywords of one entry line as plain strings, for the tests of the
// keyword rules: made by the builder's own KeywordList.
#pragma once

#include <string>
#include <vector>

#include "index_format/sense_masks.h"

namespace dix::test {

/// Fills `keywords` with the keywords of the entry line `text`
/// (NUL-terminated, `length` bytes before the NUL; a NUL among them ends it),
/// in line order, one per occurrence, the line taken as already lower-cased:
/// its capitals are no letters. `readable` is how many bytes from `text` on
/// may be read, when more than length + 1. The bitmaps are made by `lanes`.
/// REQUIRES: LanesAvailable(lanes).
void ExtractKeywordsWith(MaskLanes lanes, const char* text, int length, int word_limit,
                         std::vector<std::string>& keywords, int readable = 0);

/// The same with the fastest lanes.
void ExtractKeywords(const char* text, int length, int word_limit,
                     std::vector<std::string>& keywords, int readable = 0);

}  // namespace dix::test
