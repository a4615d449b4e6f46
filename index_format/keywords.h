// English keywords of a forward-index entry line, and the word hash that
// turns a keyword into its key.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "index_format/layout.h"
#include "index_format/sense_masks.h"

namespace dix {

/// The forward builder's keys run from 0 to kWordKeys-1.
inline constexpr int kWordKeys = kForwardLayout.keys;

/// False for the 34 stop words ("in", "on", ..., "with"), which are indexed
/// only when they stand alone in a sense.
bool MayIndex(std::string_view keyword);

/// The word hash: the sum over positions i = 1, 2, ... of (i XOR c) *
/// (i OR c), stopping at a byte above 'z' or before a byte below '0', taken
/// modulo `modulus`; 0 when the first byte is below '0'. `readable` is how
/// many bytes from the word's start on may be read, when more than its
/// size (a short word in a line buffer with room after it is summed 16
/// bytes at a time).
int16_t WordHash(std::string_view word, int modulus, size_t readable = 0);

/// Fills `keywords` with the keywords of the lower-cased entry line `text`
/// (NUL-terminated, `length` bytes before the NUL), in line order, one per
/// occurrence. Only senses ("/"-separated, closed by "/" or a line feed)
/// of at most `word_limit` words are indexed; one-letter words never; stop
/// words only in one-word senses. The views point into `text`. `readable`
/// is how many bytes from `text` on may be read, when more than length + 1
/// (a line buffer with room after it lets the scan read whole blocks).
void ExtractKeywords(const char* text, int length, int word_limit,
                     std::vector<std::string_view>& keywords, int readable = 0);

/// ExtractKeywords with the bitmaps made by `lanes`, so that tests can run
/// every path on every machine. REQUIRES: LanesAvailable(lanes).
void ExtractKeywordsWith(MaskLanes lanes, const char* text, int length, int word_limit,
                         std::vector<std::string_view>& keywords, int readable = 0);

}  // namespace dix
