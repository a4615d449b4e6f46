// A Chinese lookup by pinyin through a table of the dictionary's readings,
// and what it keeps from one lookup to the next.
#pragma once

#include <string_view>
#include <vector>

#include "reader/pinyin.h"
#include "reader/pinyin_table.h"

namespace dix::reader {

class Cursor;

class PinyinSearch {
 public:
  /// A search that works with `cursor`'s reads and results.
  explicit PinyinSearch(Cursor& cursor) : c_(cursor) {}

  /// Puts into the cursor's results the lines of `table` (made from the
  /// cursor's dictionary) whose reading matches the pinyin `query`; each is
  /// read and checked again.
  int Find(const PinyinTable& table, std::string_view query, int groups);

 private:
  Cursor& c_;
  std::vector<PinyinTable::Found> found_;  // the table's lines
  Reading reading_;                        // a line's reading taken apart
};

}  // namespace dix::reader
