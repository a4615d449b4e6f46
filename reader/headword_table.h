// The headwords of a dictionary, read once: for each hanzi, the entry
// lines that begin with it, and the entries that begin with no hanzi. Where
// the order holds, a character's first-entry value marks where its lines
// begin; where it does not, only a table like this one can find them all,
// and the lines that begin with no hanzi no index lists at all.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "index_format/hanzi_slot.h"

namespace dix::reader {

class HeadwordTable {
 public:
  /// The table of the whole dictionary `bytes`, whose reverse builder's
  /// header reads end at `header_end`: every line the reverse builder takes
  /// for an entry and that begins with a hanzi, and every line after the
  /// header that IsUnslottedEntry (lookup_headword.h) takes for an entry.
  static std::unique_ptr<HeadwordTable> Build(std::string_view bytes, uint32_t header_end);

  /// The "slot" of the entries that begin with no hanzi.
  static constexpr int kUnslotted = kSlots;

  /// Positions (into Offset and Headword) of the lines that begin with
  /// the hanzi of `slot` (with no hanzi for kUnslotted), in dictionary
  /// order; none for a slot out of range.
  struct Range {
    uint32_t begin = 0;
    uint32_t end = 0;
  };
  Range Lines(int slot) const;
  /// The offsets of those lines, ascending.
  std::span<const uint32_t> Offsets(int slot) const;

  /// How many lines the table holds: positions 0 to size()-1.
  uint32_t size() const { return static_cast<uint32_t>(offsets_.size()); }
  uint32_t Offset(uint32_t i) const { return offsets_[i]; }
  /// The headword of line i as a lookup compares it, from the builder's
  /// first read of the line.
  std::string_view Headword(uint32_t i) const {
    return std::string_view(headwords_)
        .substr(headword_at_[i], headword_at_[i + 1] - headword_at_[i]);
  }
  /// The bytes the table holds, for measuring.
  size_t bytes() const;

 private:
  std::vector<uint32_t> slot_begin_;   // kUnslotted + 2 positions
  std::vector<uint32_t> offsets_;      // by slot, each slot's in dictionary order
  std::vector<uint32_t> headword_at_;  // one more than offsets_
  std::string headwords_;
};

}  // namespace dix::reader
