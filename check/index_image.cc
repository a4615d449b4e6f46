/*
 * Puts the reader's structure functions over one shared block of bytes. The constructor runs the
 * structure check once and keeps its result, and the item accessors go through Slot, which throws
 * if a fault was found. Entry and SlotStart read the table without that test, so their callers
 * must look at the fault first.
 */
#include "check/index_image.h"

#include <algorithm>
#include <stdexcept>

#include "index_format/little_endian.h"
#include "reader/index_structure.h"

namespace dix::check {

uint32_t Little24(const std::string& bytes, size_t at) {
  // In a buffer of 10 bytes, 7 is the last position that can be read.
  if (at + 3 > bytes.size()) throw std::out_of_range("item beyond the index");
  return Get24(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

std::string SlotLabel(const IndexLayout& values, int key) {
  return reader::SlotLabel(values, key);
}

IndexImage::IndexImage(const IndexLayout& values, std::string bytes, bool oversize)
    : IndexImage(values, std::make_shared<const std::string>(std::move(bytes)), oversize) {}

// The layout is kept by reference and must outlive the image.
IndexImage::IndexImage(const IndexLayout& values, std::shared_ptr<const std::string> bytes,
                       bool oversize)
    : values_(values), bytes_(std::move(bytes)) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes_->data());
  const size_t notice = values_.trailer_notice().size();
  // The minimum keeps the start inside the buffer: a file shorter than the notice gives all of its
  // bytes as the tail.
  const std::string_view tail(bytes_->data() + bytes_->size() - std::min(bytes_->size(), notice),
                              std::min(bytes_->size(), notice));
  fault_ = reader::CheckStructure(values_, data, bytes_->size(), tail, oversize).fault;
}

IndexImage IndexImage::OfFile(const IndexLayout& values, std::shared_ptr<const std::string> bytes) {
  const uint64_t largest = LargestIndex(values);
  if (bytes->size() <= largest) return IndexImage(values, std::move(bytes));
  // Bytes are copied only here, for a file that is too large. The flag must go along, since the
  // shortened bytes no longer show that there were more.
  return IndexImage(values, bytes->substr(0, static_cast<size_t>(largest)), true);
}

uint64_t IndexImage::LargestIndex(const IndexLayout& values) {
  return reader::LargestIndex(values);
}

const IndexLayout* IndexImage::LayoutOf(const std::string& bytes) {
  return reader::LayoutOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

uint32_t IndexImage::Entry(int i) const {
  return reader::TableEntry(reinterpret_cast<const uint8_t*>(bytes_->data()), i);
}

uint32_t IndexImage::SlotStart(int key) const {
  // Table entries are stored with the bias added; taking it off gives a file position.
  return Entry(key) - kOffsetBias;
}

reader::SlotBounds IndexImage::Slot(int key) const {
  if (fault_) throw std::logic_error("slots of a damaged index read");
  return reader::SlotOf(values_, reinterpret_cast<const uint8_t*>(bytes_->data()), bytes_->size(),
                        key);
}

uint32_t IndexImage::ListStart(int key) const {
  return Slot(key).list_start;
}

int IndexImage::ItemCount(int key) const {
  return Slot(key).items();
}

// The index is not compared with the item count: one too high can read bytes after the list, and
// throws only past the end of the file.
uint32_t IndexImage::Item(int key, int i) const {
  return Little24(*bytes_, ItemPosition(key, i));
}

uint32_t IndexImage::FirstEntry(int key) const {
  return Little24(*bytes_, Slot(key).start);
}

}  // namespace dix::check
