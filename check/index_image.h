// An index file in memory, of the forward or the reverse layout, with its
// structure checked before anything in it is used: the table's shape and
// order, entry 0 and the bias, every slot inside the file and made of whole
// items, the last entry and the trailer notice. Only an image without a
// structure fault hands out slots, so no read goes outside the file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "index_format/layout.h"
#include "reader/index_structure.h"

namespace dix::check {

class IndexImage {
 public:
  /// Takes the bytes of an index file that should have the layout of
  /// `values`; `oversize` says the file had more bytes than these.
  IndexImage(const IndexLayout& values, std::string bytes, bool oversize = false);
  /// The same on bytes shared with others.
  IndexImage(const IndexLayout& values, std::shared_ptr<const std::string> bytes,
             bool oversize = false);

  /// The image of a file's whole `bytes`: those past the largest file a
  /// build of `values`' layout writes are left out, and the image says so.
  static IndexImage OfFile(const IndexLayout& values, std::shared_ptr<const std::string> bytes);

  /// The largest file a build of `values`' layout writes.
  static uint64_t LargestIndex(const IndexLayout& values);

  /// The builder whose table start `bytes` carry, or null.
  static const IndexLayout* LayoutOf(const std::string& bytes);

  const IndexLayout& values() const { return values_; }
  const std::string& bytes() const { return *bytes_; }
  uint32_t size() const { return static_cast<uint32_t>(bytes_->size()); }

  /// The first fault of the structure; none means the slots may be read.
  const std::optional<std::string>& fault() const { return fault_; }

  /// Table entry `i`, as stored (biased). REQUIRES: i < table entries.
  uint32_t Entry(int i) const;

  // The accessors below REQUIRE no fault and 0 <= key < keys.
  /// File position of the first item of `key` (after a first-entry value).
  uint32_t ListStart(int key) const;
  int ItemCount(int key) const;
  /// Item `i` of `key`'s list. REQUIRES: 0 <= i < ItemCount(key).
  uint32_t Item(int key, int i) const;
  /// File position of item `i`.
  uint32_t ItemPosition(int key, int i) const { return ListStart(key) + 3u * i; }
  /// The first-entry value of slot `key` (reverse layout only).
  uint32_t FirstEntry(int key) const;
  /// File position of the slot of `key`.
  uint32_t SlotStart(int key) const;

 private:
  reader::SlotBounds Slot(int key) const;

  const IndexLayout& values_;
  std::shared_ptr<const std::string> bytes_;
  std::optional<std::string> fault_;
};

/// How faults name a key: "key 17", or "slot 17 (QWM 1618)".
std::string SlotLabel(const IndexLayout& values, int key);

/// The 3-byte little-endian value at `at`. REQUIRES: at + 3 <= bytes.size().
uint32_t Little24(const std::string& bytes, size_t at);

}  // namespace dix::check
