#include "reader/pinyin_search.h"

#include <algorithm>

#include "base/format.h"
#include "index_format/entry_lines.h"
#include "reader/cursor.h"
#include "reader/entry_fields.h"
#include "reader/reader_messages.h"

namespace dix::reader {

int PinyinSearch::Find(const PinyinTable& table, std::string_view query, int groups) {
  c_.Reset();
  if (groups == 0 || (groups & ~(DIX_EQUAL | DIX_PREFIX)) != 0) {
    return c_.Fail(DIX_EMISUSE, msg::kMisuse);
  }
  const std::optional<PinyinQuery> parsed = ParsePinyinQuery(query);
  if (!parsed) return c_.Fail(DIX_EQUERY, msg::kNotPinyin);
  found_.clear();
  table.Find(*parsed, groups, found_);
  // The table was made from the dictionary as it was then: every line is
  // read again and must still have the reading found, or the dictionary
  // changed under the table.
  const auto piece = static_cast<uint32_t>(kReverseLayout.read_bytes());
  for (const PinyinTable::Found& found : found_) {
    // The byte before the line too, which must end the line above.
    const uint32_t from = found.line == 0 ? 0 : found.line - 1;
    std::string_view read = c_.window().Bytes(from, piece + (found.line - from));
    if (c_.window().read_failed()) return c_.ReadFailure();
    const bool at_start = found.line == 0 || (!read.empty() && read[0] == '\n');
    read.remove_prefix(std::min<size_t>(read.size(), found.line - from));
    if (size_t lf = read.find('\n'); lf != std::string_view::npos) read = read.substr(0, lf + 1);
    const PinyinMatch want =
        found.group == DIX_EQUAL ? PinyinMatch::kPinyinEqual : PinyinMatch::kPinyinPrefix;
    const bool same = at_start && !read.empty() && IsReverseEntry(static_cast<uint8_t>(read[0])) &&
                      ParseReading(SplitEntry(read).reading, reading_) &&
                      MatchPinyin(*parsed, reading_) == want;
    if (!same)
      return c_.Fail(DIX_EIO, Format(msg::kChangedUnderTable, c_.reader().dictionary_name()));
    c_.results().push_back({found.line, 0, found.group});
    c_.result_set().Keep(c_.results().back(), read);
  }
  return c_.result_set().Ready();
}

}  // namespace dix::reader
