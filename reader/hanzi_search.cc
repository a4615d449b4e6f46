// Chinese lookups through the reverse index.
#include <algorithm>
#include <iterator>

#include "common/format.h"
#include "index_format/entry_lines.h"
#include "index_format/hanzi_slot.h"
#include "reader/cursor.h"
#include "reader/headword.h"
#include "reader/reader_messages.h"

namespace dix::reader {
namespace {

constexpr int kGroups[] = {DIX_EQUAL, DIX_PREFIX, DIX_CONTAINS};

bool IsHanziWord(std::string_view word) {
  if (word.empty() || word.size() % 2 != 0 || word.size() > 2 * DIX_MAX_HANZI) return false;
  for (size_t i = 0; i < word.size(); i += 2) {
    const auto lead = static_cast<uint8_t>(word[i]);
    const auto trail = static_cast<uint8_t>(word[i + 1]);
    if (lead < 0xB0 || lead > 0xF7 || trail < 0xA1 || trail > 0xFE) return false;
  }
  return true;
}

int SlotAt(std::string_view word, size_t i) {
  return SlotNumber(static_cast<uint8_t>(word[i]), static_cast<uint8_t>(word[i + 1]));
}

// Which group the headword of `line` puts it in for `word`.
int GroupOf(std::string_view line, std::string_view word) {
  const std::string_view headword = line.substr(0, HeadwordLength(line));
  if (headword == word) return DIX_EQUAL;
  if (headword.starts_with(word)) return DIX_PREFIX;
  for (size_t i = 0; i < headword.size();) {
    i += static_cast<uint8_t>(headword[i]) >= 0xA1 ? 2 : 1;
    if (headword.substr(std::min(i, headword.size())).starts_with(word)) return DIX_CONTAINS;
  }
  return 0;
}

}  // namespace

int Cursor::Classify(uint32_t offset, int& group, uint32_t ahead) {
  group = 0;
  const auto piece = static_cast<uint32_t>(kReverseLayout.read_bytes());
  std::string_view read = Bytes(offset, piece, ahead);
  if (read_failed()) return ReadFailure();
  if (size_t lf = read.find('\n'); lf != std::string_view::npos) read = read.substr(0, lf + 1);
  // Only what the reverse builder takes for an entry line can be found.
  if (offset < reader_.header_end() || !IsHandledRead(read, kReverseLayout) ||
      !IsReverseEntry(static_cast<uint8_t>(read[0]))) {
    return DIX_OK;
  }
  group = GroupOf(read, word_);
  return DIX_OK;
}

int Cursor::FindHanzi(std::string_view word, int groups) {
  Reset();
  const IndexFile* index = reader_.reverse();
  if (index == nullptr) return Fail(DIX_ENOINDEX, Format(msg::kNoIndex, "reverse"));
  if (groups <= 0 || (groups & ~DIX_ALL) != 0) return Fail(DIX_EMISUSE, msg::kMisuse);
  if (!IsHanziWord(word)) return Fail(DIX_EQUERY, msg::kNotHanziWord);
  word_.assign(word);

  const int first = SlotAt(word, 0);
  // The word's other hanzi, the one with the shortest list first.
  int a = -1;
  for (size_t i = 2; i < word.size(); i += 2) {
    const int s = SlotAt(word, i);
    if (s != first && (a < 0 || index->ItemCount(s) < index->ItemCount(a))) a = s;
  }

  if (a < 0) {
    // Every hanzi is the first one. Lines that begin with it stand from its
    // first-entry value on; the others that hold it are in its list.
    uint32_t from = 0;
    if (int code = ReadList(*index, first, lists_[0], &from)) return code;
    for (uint32_t offset : lists_[0]) candidates_.push_back(offset);
    walk_from_ = reader_.dictionary_size();
    if (from < reader_.dictionary_size()) {
      uint32_t line;
      if (int code = CheckFirst(*index, first, from, line)) return code;
      walk_from_ = line == from ? from : LineEnd(from);
      if (read_failed()) return ReadFailure();
    }
  } else {
    // A line holds `a` after its first hanzi unless it begins with `a`;
    // those that do stand in `a`'s first-entry range, and hold another
    // hanzi of the word, `b`, further on.
    int& b = b_;
    b = first;
    for (size_t i = 2; i < word.size(); i += 2) {
      const int s = SlotAt(word, i);
      if (s != a && index->ItemCount(s) < index->ItemCount(b)) b = s;
    }
    uint32_t from = 0, to = 0;
    if (int code = ReadList(*index, a, lists_[0], &from, &to)) return code;
    if (from < to) {
      if (int code = ReadList(*index, b, lists_[1])) return code;
      auto begin = std::lower_bound(lists_[1].begin(), lists_[1].end(), from);
      auto end = std::lower_bound(begin, lists_[1].end(), to);
      std::set_union(lists_[0].begin(), lists_[0].end(), begin, end,
                     std::back_inserter(candidates_));
    } else {
      candidates_.assign(lists_[0].begin(), lists_[0].end());
    }
    walk_from_ = reader_.dictionary_size();
  }

  const int own = a < 0 ? first : a;
  for (uint32_t offset : candidates_) {
    uint32_t line;
    // Items were checked against the dictionary's size; now their place.
    const bool in_own = std::binary_search(lists_[0].begin(), lists_[0].end(), offset);
    if (int code = in_own ? CheckItem(*index, own, lists_[0], offset, line)
                          : CheckItem(*index, b_, lists_[1], offset, line)) {
      return code;
    }
    // A later piece of a long line has no headword of its own.
    if (line != offset) continue;
    int group;
    if (int code = Classify(offset, group)) return code;
    if (group & groups) results_.push_back({offset, 0, group});
  }
  std::stable_sort(results_.begin(), results_.end(),
                   [](const Result& x, const Result& y) { return x.group < y.group; });
  walk_groups_ = groups;
  walk_group_ = 0;
  walk_at_ = walk_from_;
  mode_ = walk_from_ < reader_.dictionary_size() ? Mode::kWalk : Mode::kResults;
  return DIX_OK;
}

int Cursor::NextWalk(dix_line& line) {
  // Group by group: the walk's lines of the group, merged in dictionary
  // order with the results of that group.
  while (walk_group_ < 3) {
    const int group = kGroups[walk_group_];
    if ((walk_groups_ & group) == 0) {
      ++walk_group_;
      continue;
    }
    const bool result_next = next_ < results_.size() && results_[next_].group == group;
    int line_group = 0;
    while (walk_at_ < reader_.dictionary_size()) {
      std::string_view start = Bytes(walk_at_, 2, kWindowBytes);
      if (read_failed()) return ReadFailure();
      if (start.size() < 2 || start[0] != word_[0] || start[1] != word_[1]) {
        walk_at_ = reader_.dictionary_size();
        break;
      }
      if (result_next && results_[next_].offset < walk_at_) break;
      if (int code = Classify(walk_at_, line_group, kWindowBytes)) return code;
      if (line_group == group) break;
      walk_at_ = LineEnd(walk_at_);
      if (read_failed()) return ReadFailure();
    }
    const bool walk_has = walk_at_ < reader_.dictionary_size() && line_group == group;
    if (result_next && (!walk_has || results_[next_].offset <= walk_at_)) {
      const Result& r = results_[next_++];
      if (walk_has && r.offset == walk_at_) walk_at_ = LineEnd(walk_at_);
      return Emit(r.offset, r.group, line);
    }
    if (walk_has) {
      const uint32_t at = walk_at_;
      walk_at_ = LineEnd(walk_at_);
      if (read_failed()) return ReadFailure();
      return Emit(at, group, line);
    }
    ++walk_group_;
    walk_at_ = walk_from_;
  }
  return DIX_DONE;
}

}  // namespace dix::reader
