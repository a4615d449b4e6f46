// Whether a dictionary is ordered by the bytes of its headwords, as far as
// an open can tell cheaply from the reverse index and a few reads. Chinese
// lookups take the lines that begin with a character from its first-entry
// range only when it is.
#pragma once

#include <cstdint>

#include "reader/reader.h"

namespace dix::reader {

/// Sets `ordered` to false when the reverse index of `reader` and a few
/// samples of its dictionary show the headwords out of order: first-entry
/// values that fall from one slot to the next; or, in the dictionary's last
/// bytes or one of a few stretches spread over it, an entry line outside
/// the range of its first character, or a headword below the one before it
/// in the same range.
Status FindHeadwordOrder(const Reader& reader, bool& ordered);

}  // namespace dix::reader
