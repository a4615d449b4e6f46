/*
 * Builds the parts of a lookup around one shared window_ and results_, hands each kind of lookup
 * to its search object, and reads plain dictionary bytes through the window.
 */
#include "reader/cursor.h"

#include <algorithm>

namespace dix::reader {

Cursor::Cursor(const Reader& reader)
    : reader_(reader),
      window_(reader),
      results_(reader, window_),
      slots_(reader, window_, results_),
      words_(*this),
      hanzi_(*this),
      pinyin_(*this) {}

int Cursor::FindWords(std::string_view query, int word_limit, int flags) {
  return words_.Find(query, word_limit, flags);
}

int Cursor::FindPinyin(const PinyinTable& table, std::string_view query, int groups) {
  return pinyin_.Find(table, query, groups);
}

int Cursor::FindHanzi(std::string_view word, int groups) {
  return hanzi_.Find(word, groups);
}

int Cursor::Read(uint32_t offset, char* buffer, size_t size, size_t& got) {
  got = 0;
  const uint32_t total = reader_.dictionary_size();
  if (offset >= total) return DIX_OK;
  // The check above keeps the subtraction from wrapping; a read over the end is shortened: 10
  // bytes at 95 of 100 give 5.
  const size_t n = std::min<size_t>(size, total - offset);
  if (!window_.ReadInto(offset, buffer, n)) return ReadFailure();
  got = n;
  return DIX_OK;
}

}  // namespace dix::reader
