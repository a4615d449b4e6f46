// The reads of the dictionary that may hold a sense of stop words alone
// (stop_senses.h), found by one pass over it: a reader keeps them, so that
// only its first lookup of stop words reads the whole dictionary.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reader/dictionary_window.h"

namespace dix::reader {

class StopSenseTable {
 public:
  /// The table of the dictionary seen through `window`, read as the forward
  /// builder reads it, a piece of a line at a time; null when a read fails.
  static std::unique_ptr<StopSenseTable> Build(DictionaryWindow& window, uint32_t size);

  /// A read that holds a sense of `words` (stop words) of at most
  /// `word_limit` words: where it is, and where its line starts.
  struct Found {
    uint32_t at;
    uint32_t line;
  };
  /// Appends to `found` the reads that hold such a sense, the first of
  /// each line only, in dictionary order: those HoldsStopSense finds among
  /// all the dictionary's reads.
  void Find(std::span<const std::string_view> words, int word_limit,
            std::vector<Found>& found) const;

  /// The bytes the table holds, for measuring.
  size_t bytes() const { return bytes_.size() + reads_.size() * sizeof(Read); }

 private:
  struct Read {
    uint32_t at;
    uint32_t line;
    uint32_t bytes_at;  // in bytes_
    uint32_t size;
  };
  std::vector<Read> reads_;
  std::string bytes_;
};

}  // namespace dix::reader
