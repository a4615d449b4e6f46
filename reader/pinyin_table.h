// The dictionary's entry lines by their readings, in memory: made once from
// the whole dictionary, so that a pinyin query finds its lines without a
// scan. The index files know nothing of readings; this table is all a
// pinyin lookup needs besides the dictionary itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/pinyin.h"

namespace dix::reader {

class Frequencies;

class PinyinTable {
 public:
  struct Found {
    uint32_t line;  ///< where the line starts in the dictionary
    int group;      ///< DIX_EQUAL or DIX_PREFIX
  };

  /// The table of the dictionary `bytes`: every line from `entries_from` on
  /// (where the reverse builder's header reads end) that is an entry line
  /// for the reverse builder and has a reading.
  /// With `frequencies` (checked against `bytes`), more frequent words
  /// come first right after the syllable count and the references.
  PinyinTable(std::string_view bytes, uint32_t entries_from,
              const Frequencies* frequencies = nullptr);

  /// Appends to `out` the lines whose reading matches `query`: those that
  /// are the query (DIX_EQUAL in `groups`), then those that begin with it
  /// (DIX_PREFIX), each group ranked: fewer syllables first, then common
  /// words before proper names (a capital in the reading), entries of their
  /// own before those that only refer to another ("variant of ...", "see
  /// ..."), headwords of GB2312's first level alone before others, words
  /// more entries are made with first (for a character, the common words
  /// that hold it; for a longer word, the entries that begin with it),
  /// shorter headwords, and dictionary order.
  void Find(const PinyinQuery& query, int groups, std::vector<Found>& out) const;

  size_t size() const { return entries_.size(); }
  /// The bytes the table holds.
  size_t memory() const;

 private:
  struct Entry {
    uint32_t key_at;  // in pool_: the letters, then two bytes per syllable
    uint32_t line;
    uint32_t rank;  // the place of its rank among all the table's ranks
    uint8_t key_size;
    uint8_t syllables;
  };
  std::string_view KeyOf(const Entry& entry) const {
    return std::string_view(pool_).substr(entry.key_at, entry.key_size);
  }
  void ReadingOf(const Entry& entry, Reading& reading) const;

  std::string pool_;
  std::vector<Entry> entries_;  // by letters, then rank, then line
};

}  // namespace dix::reader
