// What one thread's lookups work with: a window of dictionary bytes
// (dictionary_window.h), a reader of index slots (slot_reader.h) and the
// set of lines the lookup found (result_set.h), with what each kind of
// lookup keeps for itself (word_search.h, ...). All of it is allocated when
// the cursor is made; a lookup allocates nothing more.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/dictionary_window.h"
#include "reader/dixread.h"
#include "reader/hanzi_search.h"
#include "reader/pinyin_search.h"
#include "reader/pinyin_table.h"
#include "reader/reader.h"
#include "reader/result_set.h"
#include "reader/slot_reader.h"
#include "reader/word_search.h"

namespace dix::reader {

class Cursor {
 public:
  explicit Cursor(const Reader& reader);

  const Reader& reader() const { return reader_; }
  const std::string& message() const { return results_.message(); }
  /// The reads of the dictionary and the indexes made so far.
  uint64_t reads() const { return window_.reads() + slots_.reads(); }

  /// Records a failure and returns its code.
  int Fail(int code, std::string message) { return results_.Fail(code, std::move(message)); }
  /// Records a failed read of the dictionary.
  int ReadFailure() { return results_.ReadFailure(); }
  /// Clears the message and ends the previous lookup.
  void Reset() { results_.Reset(); }

  // The kinds of lookup, which the engine (lookup.h) starts; it hands out
  // their lines too.
  int FindWords(std::string_view query, int word_limit, int flags);
  int FindHanzi(std::string_view word, int groups);
  /// The lines of `table` (made from this cursor's dictionary) whose
  /// reading matches the pinyin `query`; each is read and checked again.
  int FindPinyin(const PinyinTable& table, std::string_view query, int groups);
  int Read(uint32_t offset, char* buffer, size_t size, size_t& got);

  // Its parts, for the kinds of lookup (word_search.h, hanzi_search.h,
  // pinyin_search.h) and the C API.
  DictionaryWindow& window() { return window_; }
  SlotReader& slots() { return slots_; }
  ResultSet& result_set() { return results_; }

  /// The lines the lookup in progress found, in the order Next gives them.
  std::vector<ResultSet::Result>& results() { return results_.lines(); }

 private:
  const Reader& reader_;
  DictionaryWindow window_;
  ResultSet results_;
  SlotReader slots_;

  // What each kind of lookup keeps for itself.
  WordSearch words_;
  HanziSearch hanzi_;
  PinyinSearch pinyin_;
};

}  // namespace dix::reader
