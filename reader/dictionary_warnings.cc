/*
 * Looks through the bytes of a whole dictionary for things that make lookups suffer, and words
 * each kind found as one message with an offset. DictionaryWarnings looks first at the order of
 * headwords, through FirstOutOfOrder, then at the last byte, then walks the text pair by pair.
 * Nothing is kept between calls.
 */
#include "reader/dictionary_warnings.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/format.h"
#include "index_format/entry_lines.h"
#include "index_format/lookup_headword.h"
#include "reader/dixread.h"
#include "reader/reader_messages.h"

namespace dix::reader {
namespace {

// Compares as unsigned bytes: where char is signed, a lead byte such as B0 would otherwise sort
// before ASCII.
bool ByteLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
  });
}

}  // namespace

std::optional<std::pair<long, long>> FirstOutOfOrder(std::string_view bytes) {
  const auto piece = static_cast<size_t>(kReverseLayout.read_bytes());
  std::string_view previous;
  long reads = 0;
  long number = 0;
  for (size_t at = 0; at < bytes.size();) {
    size_t lf = bytes.find('\n', at);
    size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
    std::string_view line = bytes.substr(at, end - at);
    const long before = reads;
    // The header is measured in reads, not lines, so a long line counts once per `piece` begun:
    // were `piece` 2047, 3000 bytes would count two.
    reads += static_cast<long>((line.size() + piece - 1) / piece);
    ++number;
    if (before >= kHeaderReads && IsReverseEntry(static_cast<uint8_t>(line[0]))) {
      std::string_view read = line.substr(0, piece);
      std::string_view headword = LookupHeadword(read);
      if (ByteLess(headword, previous)) return std::pair{number, static_cast<long>(at)};
      // Starts out empty, so the first entry cannot be out of order; equal headwords pass too.
      previous = headword;
    }
    at = end;
  }
  return std::nullopt;
}

std::vector<DictionaryWarning> DictionaryWarnings(std::string_view bytes) {
  std::vector<DictionaryWarning> warnings;
  if (auto order = FirstOutOfOrder(bytes)) {
    warnings.push_back({DIX_WARN_ORDER, Format(msg::kWarnOrder, order->first, order->second)});
  }
  if (!bytes.empty() && bytes.back() != '\n') {
    const size_t lf = bytes.rfind('\n');
    // The offset of the unfinished line: 3 for "ab\ncd", 0 without any line feed.
    const long last = lf == std::string_view::npos ? 0 : static_cast<long>(lf + 1);
    warnings.push_back({DIX_WARN_NO_END, Format(msg::kWarnNoEnd, last)});
  }
  // GB2312: ASCII bytes, and pairs of a lead byte A1-F7 and a trail byte A1-FE.
  long bad = 0;
  long first = -1;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // A lead byte at the very end is paired with 0, which is no trail byte, and so counts as bad.
    const auto t = i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) : 0;
    if (IsGb2312Pair(c, t)) {
      i += 2;
      continue;
    }
    if (first < 0) first = static_cast<long>(i);
    ++bad;
    // Moves on by one byte only, so that the next is judged for itself.
    ++i;
  }
  if (bad > 0) {
    warnings.push_back(
        {DIX_WARN_NOT_GB2312, Format(msg::kWarnNotGb2312, bad, first,
                                     static_cast<unsigned>(static_cast<uint8_t>(bytes[first])))});
  }
  return warnings;
}

}  // namespace dix::reader
