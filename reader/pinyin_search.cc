// Chinese lookups by pinyin, through the table of readings.
#include <algorithm>

#include "common/format.h"
#include "index_format/entry_lines.h"
#include "reader/cursor.h"
#include "reader/entry_fields.h"
#include "reader/reader_messages.h"

namespace dix::reader {

int Cursor::FindPinyin(const PinyinTable& table, std::string_view query, int groups) {
  Reset();
  if (groups == 0 || (groups & ~(DIX_EQUAL | DIX_PREFIX)) != 0) {
    return Fail(DIX_EMISUSE, msg::kMisuse);
  }
  const std::optional<PinyinQuery> parsed = ParsePinyinQuery(query);
  if (!parsed) return Fail(DIX_EQUERY, msg::kNotPinyin);
  pinyin_found_.clear();
  table.Find(*parsed, groups, pinyin_found_);
  // The table was made from the dictionary as it was then: every line is
  // read again and must still have the reading found, or the dictionary
  // changed under the table.
  const auto piece = static_cast<uint32_t>(kReverseLayout.read_bytes());
  for (const PinyinTable::Found& found : pinyin_found_) {
    // The byte before the line too, which must end the line above.
    const uint32_t from = found.line == 0 ? 0 : found.line - 1;
    std::string_view read = Bytes(from, piece + (found.line - from));
    if (read_failed()) return ReadFailure();
    const bool at_start = found.line == 0 || (!read.empty() && read[0] == '\n');
    read.remove_prefix(std::min<size_t>(read.size(), found.line - from));
    if (size_t lf = read.find('\n'); lf != std::string_view::npos) read = read.substr(0, lf + 1);
    const PinyinMatch want =
        found.group == DIX_EQUAL ? PinyinMatch::kPinyinEqual : PinyinMatch::kPinyinPrefix;
    const bool same = at_start && !read.empty() && IsReverseEntry(static_cast<uint8_t>(read[0])) &&
                      ParseReading(SplitEntry(read).reading, reading_) &&
                      MatchPinyin(*parsed, reading_) == want;
    if (!same) return Fail(DIX_EIO, Format(msg::kChangedUnderTable, reader_.dictionary_name()));
    results_.push_back({found.line, 0, found.group});
    Keep(results_.back(), read);
  }
  mode_ = Mode::kResults;
  return DIX_OK;
}

}  // namespace dix::reader
