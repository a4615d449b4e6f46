// Made-up GB2312 dictionaries of any size for tests that need many entries
// (spills, memory limits, benchmarks). The same shape always gives the same
// bytes, on every machine.
#pragma once

#include <cstdint>
#include <string>

namespace dix::test {

/// Lower-case English-looking word number `n` (n >= 0): letters only, at
/// least five of them, never a stop word, distinct for distinct n.
std::string GeneratedWord(int n);

/// The two GB2312 bytes of hanzi slot `slot` (0 .. 6767): lead byte
/// 0xB0 + slot / 94, trail byte 0xA1 + slot % 94.
std::string Hanzi(int slot);

struct DictionaryShape {
  int entries = 1000;          ///< entry lines after the two header lines
  uint32_t seed = 1;           ///< another seed, another dictionary
  int vocabulary = 4000;       ///< senses use GeneratedWord(0 .. vocabulary-1)
  int max_senses = 3;          ///< senses per entry: 1 .. max_senses
  int max_sense_words = 2;     ///< words per sense: 1 .. max_sense_words
  int max_headword_hanzi = 4;  ///< hanzi per headword: 1 .. max_headword_hanzi
  int hanzi_pool = 0;          ///< headwords use the first this many hanzi (0: all)
};

/// Two "#" comment lines, then `shape.entries` lines of the form
/// HEADWORD [reading] /sense/.../ and a line feed. Headword hanzi are drawn
/// evenly from the assigned GB2312 hanzi (or the pool), sense words evenly from the
/// vocabulary, so no posting list grows much beyond the average. Now and
/// then a sense starts with a capital or is a "to ..." phrase.
std::string GenerateDictionary(const DictionaryShape& shape);

}  // namespace dix::test
