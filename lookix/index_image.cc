/*
 * Holds the bytes of an index and reads its slots and their three-byte items. The constructor runs
 * the reader library's structure check once and keeps the fault it finds; ListStart, ItemCount and
 * FirstEntry refuse to work on an index with a fault, so a caller looks at the fault first.
 */
#include "lookix/index_image.h"

#include <algorithm>
#include <stdexcept>

#include "index_format/little_endian.h"
#include "lookix/file_bytes.h"
#include "reader/index_structure.h"

namespace dix::lookix {

// The last position allowed is three bytes before the end: of 10 bytes, 7 can be read and 8
// throws.
uint32_t Little24(const std::string& bytes, size_t at) {
  if (at + 3 > bytes.size()) throw std::out_of_range("item beyond the index");
  return Get24(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

std::string SlotLabel(const IndexLayout& values, int key) {
  return reader::SlotLabel(values, key);
}

IndexImage::IndexImage(const IndexLayout& values, std::string bytes, bool oversize)
    : values_(values), bytes_(std::move(bytes)) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes_.data());
  const size_t notice = values_.trailer_notice().size();
  const std::string_view tail(bytes_.data() + bytes_.size() - std::min(bytes_.size(), notice),
                              std::min(bytes_.size(), notice));
  fault_ = reader::CheckStructure(values_, data, bytes_.size(), tail, oversize).fault;
  // Worked out for a sound index only, as a file shorter than the notice would make the
  // subtraction wrap.
  if (!fault_ && !values_.table_end_entry) trailer_start_ = size() - static_cast<uint32_t>(notice);
}

IndexImage IndexImage::Load(FileSystem& fs, const std::string& path, const IndexLayout& values) {
  const uint64_t largest = LargestIndex(values);
  std::string bytes = ReadFileBytes(fs, path, largest);
  // Noted before the cut, after which the size no longer tells that the file was too large.
  bool oversize = bytes.size() > largest;
  if (oversize) bytes.resize(static_cast<size_t>(largest));
  return IndexImage(values, std::move(bytes), oversize);
}

uint64_t IndexImage::LargestIndex(const IndexLayout& values) {
  return reader::LargestIndex(values);
}

const IndexLayout* IndexImage::LayoutOf(const std::string& bytes) {
  return reader::LayoutOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

uint32_t IndexImage::Entry(int i) const {
  return reader::TableEntry(reinterpret_cast<const uint8_t*>(bytes_.data()), i);
}

uint32_t IndexImage::SlotStart(int key) const {
  return Entry(key) - kOffsetBias;
}

// A slot ends where the next begins. The last one has a further table entry to read in some
// layouts and otherwise ends at the trailer.
uint32_t IndexImage::SlotEnd(int key) const {
  if (key + 1 < values_.keys || values_.table_end_entry) return Entry(key + 1) - kOffsetBias;
  return trailer_start_;
}

void IndexImage::RequireSound() const {
  if (fault_) throw std::logic_error("slots of a damaged index read");
}

uint32_t IndexImage::ListStart(int key) const {
  RequireSound();
  return SlotStart(key) + (values_.first_entry_field ? kItemBytes : 0);
}

// With three-byte items, a slot from 100 to 112 holds 4 of them, or 3 when a first-entry field
// takes up 100 to 102.
int IndexImage::ItemCount(int key) const {
  RequireSound();
  return static_cast<int>((SlotEnd(key) - ListStart(key)) / kItemBytes);
}

uint32_t IndexImage::Item(int key, int i) const {
  return Little24(bytes_, ItemPosition(key, i));
}

// Meant for layouts with first_entry_field; in others the same bytes are the first item of the
// list.
uint32_t IndexImage::FirstEntry(int key) const {
  RequireSound();
  return Little24(bytes_, SlotStart(key));
}

}  // namespace dix::lookix
