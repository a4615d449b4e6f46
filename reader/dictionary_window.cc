/*
 * Serves ranges of the dictionary from one buffer, which a read refills when the bytes asked for
 * are not all in it. Bytes does the refilling; Cover, Held, LineEnd and LineStartOf go through it,
 * while ReadInto leaves the buffer alone. A refill overwrites the buffer, so a view handed out
 * earlier must not be used after a call that may read. When the reader holds its bytes in memory,
 * views point there and no read is made.
 */
#include "reader/dictionary_window.h"

#include <algorithm>
#include <cstring>

#include "reader/file_reads.h"

namespace dix::reader {

// resident_ is declared before window_ and so is already set when the buffer's size is chosen.
DictionaryWindow::DictionaryWindow(const Reader& reader)
    : reader_(reader),
      resident_(reader.resident()),
      window_(resident_.empty() ? kWindowBytes : 0) {}

std::string_view DictionaryWindow::Holding(uint32_t offset) const {
  if (!resident_.empty()) {
    return offset < resident_.size() ? resident_.substr(offset, kWindowBytes) : std::string_view();
  }
  if (offset < window_start_ || offset >= window_start_ + window_size_) return {};
  return {window_.data() + (offset - window_start_), window_start_ + window_size_ - offset};
}

std::string_view DictionaryWindow::Bytes(uint32_t offset, uint32_t n, uint32_t ahead) {
  read_failed_ = false;
  const uint32_t size = reader_.dictionary_size();
  if (offset >= size) return {};
  n = std::min(n, size - offset);
  if (!resident_.empty()) return resident_.substr(offset, n);
  if (offset < window_start_ || offset + n > window_start_ + window_size_) {
    // Reads ahead, but never past the buffer or the dictionary: 1 byte asked for 500 bytes before
    // the end, with 4096 ahead, reads 500.
    const uint32_t want = std::min({std::max(n, ahead), kWindowBytes, size - offset});
    ++reads_;
    if (!ReadFully(reader_.dictionary(), offset, window_.data(), want)) {
      // The failed read may have overwritten part of the buffer, so the window is emptied and the
      // next call reads again.
      window_size_ = 0;
      read_failed_ = true;
      return {};
    }
    window_start_ = offset;
    window_size_ = want;
  }
  return {window_.data() + (offset - window_start_), n};
}

bool DictionaryWindow::Cover(uint32_t offset, uint32_t end) {
  if (offset >= reader_.dictionary_size()) return true;
  // Passing the length as `ahead` too keeps a refill to just this range.
  Bytes(offset, end - offset, end - offset);
  return !read_failed_;
}

std::string_view DictionaryWindow::Held(uint32_t offset, uint32_t most) {
  if (Bytes(offset, 1).empty()) return {};
  return Holding(offset).substr(0, most);
}

uint32_t DictionaryWindow::LineEnd(uint32_t offset) {
  // Cleared here because a line found through Holding never reaches Bytes, which would clear it.
  read_failed_ = false;
  for (uint32_t at = offset;;) {
    std::string_view bytes = Holding(at);
    if (bytes.empty()) bytes = Bytes(at, kNearBytes);
    if (bytes.empty()) return read_failed_ ? at : reader_.dictionary_size();
    const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
    if (lf != nullptr)
      return at + static_cast<uint32_t>(static_cast<const char*>(lf) - bytes.data()) + 1;
    at += static_cast<uint32_t>(bytes.size());
  }
}

uint32_t DictionaryWindow::LineStartOf(uint32_t offset) {
  while (offset > 0) {
    // The piece ends before `offset`, so a line feed at `offset` itself still belongs to its line.
    // From 5000 the pieces are [904, 5000), then [0, 904).
    const uint32_t from = offset > kNearBytes ? offset - kNearBytes : 0;
    std::string_view bytes = Bytes(from, offset - from);
    if (bytes.empty()) return offset;  // read_failed_ tells
    const size_t lf = bytes.rfind('\n');
    if (lf != std::string_view::npos) return from + static_cast<uint32_t>(lf) + 1;
    offset = from;
  }
  return 0;
}

bool DictionaryWindow::ReadInto(uint32_t offset, char* buffer, size_t n) {
  if (!resident_.empty()) {
    std::memcpy(buffer, resident_.data() + offset, n);
    read_failed_ = false;
    return true;
  }
  ++reads_;
  read_failed_ = !ReadFully(reader_.dictionary(), offset, buffer, n);
  return !read_failed_;
}

}  // namespace dix::reader
