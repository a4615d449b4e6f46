// The English keywords the forward index holds, in memory: every keyword of
// the dictionary as the forward builder finds it, with the number of lines
// that hold it. Made once from the whole dictionary, for suggestions: near
// spellings of a word not found, and the words that begin with what was
// typed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dix::reader {

class KeywordSet {
 public:
  /// The keywords of the dictionary `bytes` under the word limit
  /// `word_limit`, read as the forward builder reads it.
  KeywordSet(std::string_view bytes, int word_limit);

  /// The keywords' numbers are their places in alphabetical order.
  size_t size() const { return words_.size(); }
  /// Keyword `i`, NUL-terminated, valid while the set lives.
  const char* word(uint32_t i) const { return pool_.data() + words_[i].at; }
  /// How many entry lines hold keyword `i`.
  uint32_t lines(uint32_t i) const { return words_[i].lines; }
  /// The bytes the set holds.
  size_t memory() const;

  /// The number of `word` (lower case), or -1 when it is no keyword.
  long Find(std::string_view word) const;
  /// Appends the keywords that begin with `word` (lower case), itself
  /// included, ranked: those more lines hold first, then alphabetically.
  void Prefix(std::string_view word, std::vector<uint32_t>& out) const;
  /// Appends the keywords one edit from `word` (lower case): first those
  /// `word` left a letter out of or swapped two neighbours of, then those
  /// it changed a letter of or added one to; each part ranked as Prefix.
  /// `word` itself is not among them.
  void Near(std::string_view word, std::vector<uint32_t>& out) const;

 private:
  void Rank(std::vector<uint32_t>& found, size_t from) const;

  struct Word {
    uint32_t at;  // in pool_
    uint32_t lines;
    uint32_t size;
  };
  std::string_view WordOf(const Word& w) const { return {pool_.data() + w.at, w.size}; }

  std::string pool_;         // the words, each NUL-terminated, alphabetically
  std::vector<Word> words_;  // alphabetically
};

}  // namespace dix::reader
