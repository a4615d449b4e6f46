// Lookups through an index: English words through a forward index, a hanzi
// through a reverse index. Both read only what the index lists, and only
// after checking it against the dictionary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lookix/dictionary_text.h"
#include "lookix/index_image.h"

namespace dix::lookix {

struct Lookup {
  std::vector<uint32_t> lines;       ///< offsets of the lines found, in the order to print
  std::optional<std::string> fault;  ///< set when the index cannot be trusted
};

/// The words of a query as the index knows them: its runs of letters, in
/// lower case, leaving out those of one letter (never indexed).
std::vector<std::string> QueryWords(std::string_view query);

/// The lines that hold every one of `words` as a keyword of one of their
/// senses (with `word_limit`, as the forward builder takes them apart).
/// Words that share a key with others are told apart by the line itself.
/// REQUIRES: `index` is a forward index without a structure fault, `words`
/// not empty.
Lookup FindWords(const IndexImage& index, const DictionaryText& dictionary,
                 const std::vector<std::string>& words, int word_limit);

/// The lines whose headword begins with the hanzi `lead`, `trail` (from its
/// first-entry value on, while the lines begin with it), then the lines
/// listed in its slot. REQUIRES: a reverse index without a structure fault;
/// the bytes are a GB2312 hanzi.
Lookup FindHanzi(const IndexImage& index, const DictionaryText& dictionary, uint8_t lead,
                 uint8_t trail);

}  // namespace dix::lookix
