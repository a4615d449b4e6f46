/*
 * Holds the whole dictionary in a private anonymous mapping, which Read replaces and fills through
 * the cursor and the destructor unmaps.
 */
#include "reader/dictionary_copy.h"

#include <sys/mman.h>

#include <new>

namespace dix::reader {

DictionaryCopy::~DictionaryCopy() {
  if (data_ != nullptr) munmap(data_, size_);
}

int DictionaryCopy::Read(Cursor& cursor) {
  cursor.Reset();
  if (data_ != nullptr) munmap(data_, size_);
  // Cleared before mmap can fail, so that the destructor does not unmap the old range again.
  data_ = nullptr;
  size_ = cursor.reader().dictionary_size();
  // mmap refuses a length of 0; data_ stays null and bytes() is empty.
  if (size_ == 0) return DIX_OK;
  void* data = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) throw std::bad_alloc();
  data_ = data;
  size_t got;
  if (int code = cursor.Read(0, static_cast<char*>(data_), size_, got)) return code;
  if (got != size_) return cursor.ReadFailure();
  return DIX_OK;
}

std::string_view DictionaryCopy::bytes() const {
  return data_ == nullptr ? std::string_view()
                          : std::string_view(static_cast<const char*>(data_), size_);
}

}  // namespace dix::reader
