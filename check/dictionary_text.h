// The dictionary as a check reads it: all of its bytes in memory, and the
// positions at which the builders' line reads begin. Every access takes an
// offset that the caller has checked against size().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "index_format/layout.h"

namespace dix::check {

class DictionaryText {
 public:
  explicit DictionaryText(std::string bytes);
  /// The same on bytes shared with others.
  explicit DictionaryText(std::shared_ptr<const std::string> bytes);

  const std::string& bytes() const { return *bytes_; }
  const std::shared_ptr<const std::string>& shared_bytes() const { return bytes_; }
  uint32_t size() const { return static_cast<uint32_t>(bytes_->size()); }

  /// Whether the builder of `layout` starts a read at `offset`: the start of
  /// a line, or of a later piece of a line too long for one read.
  /// REQUIRES: offset < size().
  bool IsReadStart(uint32_t offset, const IndexLayout& layout) const;

  /// What such a read at `offset` takes: through the line feed, at most
  /// read_bytes(). REQUIRES: offset < size().
  std::string_view PieceAt(uint32_t offset, const IndexLayout& layout) const;

  /// The rest of the line from `offset`, through its line feed (or to the
  /// end of the file). REQUIRES: offset < size().
  std::string_view LineAt(uint32_t offset) const;

 private:
  bool IsLineStart(uint32_t offset) const {
    return (line_start_bits_[offset >> 6] >> (offset & 63) & 1) != 0;
  }

  std::shared_ptr<const std::string> bytes_;
  std::vector<uint32_t> line_starts_;  // ascending; 0 first
  // The same as bits, one per byte: most offsets an index holds are line
  // starts, told so without a search.
  std::vector<uint64_t> line_start_bits_;
};

}  // namespace dix::check
