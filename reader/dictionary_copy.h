// The whole dictionary of a cursor's reader, read once through the cursor
// for the time a table is made (the keyword set, the pinyin table, a
// check), in memory of its own that goes back to the system afterwards: a
// heap block of its size would stay with the process.
#pragma once

#include <cstddef>
#include <string_view>

#include "reader/cursor.h"

namespace dix::reader {

class DictionaryCopy {
 public:
  DictionaryCopy() = default;
  DictionaryCopy(const DictionaryCopy&) = delete;
  DictionaryCopy& operator=(const DictionaryCopy&) = delete;
  ~DictionaryCopy();

  /// Reads the dictionary of `cursor`'s reader whole, ending the cursor's
  /// lookup. Returns DIX_OK, or DIX_EIO with the cursor's message; throws
  /// std::bad_alloc when no memory can be had.
  int Read(Cursor& cursor);
  /// The bytes read, empty before a Read.
  std::string_view bytes() const;

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace dix::reader
