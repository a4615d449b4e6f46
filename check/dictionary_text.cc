/*
 * Finds every line start in one pass at construction and keeps them twice, as an ascending list
 * and as one bit per byte. The bits settle most questions with one lookup; the list is searched
 * only for an offset inside a line. The text queries scan for the next line feed on their own.
 */
#include "check/dictionary_text.h"

#include <algorithm>
#include <cstring>

#include "index_format/layout.h"

namespace dix::check {

DictionaryText::DictionaryText(std::string bytes)
    : DictionaryText(std::make_shared<const std::string>(std::move(bytes))) {}

DictionaryText::DictionaryText(std::shared_ptr<const std::string> bytes)
    : bytes_(std::move(bytes)), line_start_bits_(bytes_->size() / 64 + 1, 0) {
  line_starts_.push_back(0);
  line_start_bits_[0] = 1;
  const char* begin = bytes_->data();
  const char* end = begin + bytes_->size();
  for (const char* p = begin; p < end;) {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (lf == nullptr) break;
    p = static_cast<const char*>(lf) + 1;
    // A line feed that is the last byte opens no line: "a\nb\n" has starts 0 and 2, not 4.
    if (p < end) {
      const auto at = static_cast<uint32_t>(p - begin);
      line_starts_.push_back(at);
      line_start_bits_[at >> 6] |= uint64_t{1} << (at & 63);
    }
  }
}

bool DictionaryText::IsReadStart(uint32_t offset, const IndexLayout& layout) const {
  if (IsLineStart(offset)) return true;
  // The list begins with 0, so a start at or before the offset exists. With a line at 100 and
  // reads of 40 bytes, 180 is a read start and 170 is not.
  auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  uint32_t line_start = *(after - 1);
  return (offset - line_start) % static_cast<uint32_t>(layout.read_bytes()) == 0;
}

std::string_view DictionaryText::PieceAt(uint32_t offset, const IndexLayout& layout) const {
  std::string_view line = LineAt(offset);
  return line.substr(0, static_cast<size_t>(layout.read_bytes()));
}

std::string_view DictionaryText::LineAt(uint32_t offset) const {
  std::string_view rest(bytes_->data() + offset, bytes_->size() - offset);
  size_t lf = rest.find('\n');
  return lf == std::string_view::npos ? rest : rest.substr(0, lf + 1);
}

}  // namespace dix::check
