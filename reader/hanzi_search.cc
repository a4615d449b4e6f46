// Chinese lookups through the reverse index.
#include <algorithm>
#include <iterator>

#include "common/format.h"
#include "index_format/entry_lines.h"
#include "index_format/hanzi_slot.h"
#include "index_format/lookup_headword.h"
#include "reader/cursor.h"
#include "reader/reader_messages.h"
#include "reader/text_conversion.h"

namespace dix::reader {
namespace {

constexpr int kGroups[] = {DIX_EQUAL, DIX_PREFIX, DIX_CONTAINS};

bool IsHanziWord(std::string_view word) {
  if (word.empty() || word.size() % 2 != 0 || word.size() > 2 * DIX_MAX_HANZI) return false;
  for (size_t i = 0; i < word.size(); i += 2) {
    if (!IsGb2312Hanzi(word.substr(i, 2))) return false;
  }
  return true;
}

bool ByteLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
  });
}

int SlotAt(std::string_view word, size_t i) {
  return SlotNumber(static_cast<uint8_t>(word[i]), static_cast<uint8_t>(word[i + 1]));
}

// Which group the headword of `line` puts it in for `word`.
int GroupOf(std::string_view line, std::string_view word) {
  const std::string_view headword = LookupHeadword(line);
  if (headword == word) return DIX_EQUAL;
  if (headword.starts_with(word)) return DIX_PREFIX;
  for (size_t i = 0; i < headword.size();) {
    i += static_cast<uint8_t>(headword[i]) >= 0xA1 ? 2 : 1;
    if (headword.substr(std::min(i, headword.size())).starts_with(word)) return DIX_CONTAINS;
  }
  return 0;
}

}  // namespace

int Cursor::Classify(uint32_t offset, int& group, bool& past, uint32_t ahead) {
  group = 0;
  past = false;
  const auto piece = static_cast<uint32_t>(kReverseLayout.read_bytes());
  std::string_view read = Bytes(offset, piece, ahead);
  if (read_failed()) return ReadFailure();
  if (size_t lf = read.find('\n'); lf != std::string_view::npos) read = read.substr(0, lf + 1);
  // Only what the reverse builder takes for an entry line can be found.
  if (offset < reader_.header_end() || !IsHandledRead(read, kReverseLayout) ||
      !IsReverseEntry(static_cast<uint8_t>(read[0]))) {
    return DIX_OK;
  }
  kept_read_ = read;
  group = GroupOf(read, word_);
  past = group != DIX_EQUAL && group != DIX_PREFIX && ByteLess(word_, LookupHeadword(read));
  return DIX_OK;
}

int Cursor::FindHanzi(std::string_view word, int groups) {
  Reset();
  const IndexFile* index = reader_.reverse();
  if (index == nullptr) return Fail(DIX_ENOINDEX, Format(msg::kNoIndex, "reverse"));
  if (groups <= 0 || (groups & ~DIX_ALL) != 0) return Fail(DIX_EMISUSE, msg::kMisuse);
  if (!IsHanziWord(word)) return Fail(DIX_EQUERY, msg::kNotHanziWord);
  word_.assign(word);
  const uint32_t size = reader_.dictionary_size();

  // The word's different hanzi; the lists of the rarest few are read.
  const int first = SlotAt(word, 0);
  int slots[DIX_MAX_HANZI];
  int distinct = 0;
  for (size_t i = 0; i < word.size(); i += 2) {
    const int s = SlotAt(word, i);
    if (std::find(slots, slots + distinct, s) == slots + distinct) slots[distinct++] = s;
  }
  std::sort(slots, slots + distinct,
            [&](int x, int y) { return index->ItemCount(x) < index->ItemCount(y); });
  lists_used_ = std::min(distinct, kLists);
  walk_contains_ = distinct == 1;

  // The lines that begin with the first hanzi stand from its first-entry
  // value on (in a dictionary ordered by headword).
  walk_from_ = prefix_from_ = size;
  const bool walk = (groups & (DIX_EQUAL | DIX_PREFIX)) != 0 || walk_contains_;
  if (walk) {
    uint32_t from = 0, to = 0;
    if (int code = ReadFirstEntries(*index, first, from, to)) return code;
    if (from < size) {
      uint32_t line;
      if (int code = CheckFirst(*index, first, from, line)) return code;
      walk_from_ = line == from ? from : LineEnd(from);
      if (read_failed()) return ReadFailure();
      if (int code = FindPrefixStart(std::max(to, walk_from_))) return code;
    }
  }

  // A line that holds the word further on holds each of its hanzi after
  // its first character, and so is in the list of each but the one it
  // begins with, if any; one that begins with a hanzi x of the word stands
  // in x's first-entry range.
  if (groups & DIX_CONTAINS) {
    uint32_t from[kLists], to[kLists];
    for (int i = 0; i < lists_used_; ++i) {
      list_keys_[i] = slots[i];
      if (int code = ReadList(*index, slots[i], lists_[i], &from[i], &to[i])) return code;
    }
    auto intersect = [&](int leave_out, std::vector<uint32_t>& out) {
      out.clear();
      bool started = false;
      for (int i = 0; i < lists_used_; ++i) {
        if (i == leave_out) continue;
        if (!started) {
          out.assign(lists_[i].begin(), lists_[i].end());
          started = true;
          continue;
        }
        auto end = std::set_intersection(out.begin(), out.end(), lists_[i].begin(), lists_[i].end(),
                                         out.begin());
        out.erase(end, out.end());
      }
      return started;
    };
    intersect(-1, candidates_);
    if (lists_used_ > 1) {
      for (int x = 0; x < lists_used_; ++x) {
        if (from[x] >= to[x] || !intersect(x, scratch_)) continue;
        auto begin = std::lower_bound(scratch_.begin(), scratch_.end(), from[x]);
        auto end = std::lower_bound(begin, scratch_.end(), to[x]);
        merged_.clear();
        std::set_union(candidates_.begin(), candidates_.end(), begin, end,
                       std::back_inserter(merged_));
        candidates_.swap(merged_);
      }
    }
    for (uint32_t offset : candidates_) {
      uint32_t line;
      // Items were checked against the dictionary's size; now their place.
      int in = 0;
      while (in + 1 < lists_used_ &&
             !std::binary_search(lists_[in].begin(), lists_[in].end(), offset)) {
        ++in;
      }
      if (int code = CheckItem(*index, list_keys_[in], lists_[in], offset, line)) return code;
      // A later piece of a long line has no headword of its own.
      if (line != offset) continue;
      int group;
      bool past;
      if (int code = Classify(offset, group, past)) return code;
      if (group == DIX_CONTAINS) {
        results_.push_back({offset, 0, group});
        Keep(results_.back(), kept_read_);
      }
    }
  }
  walk_groups_ = groups;
  walk_group_ = 0;
  walk_at_ = prefix_from_;
  mode_ = Mode::kWalk;
  return DIX_OK;
}

int Cursor::FindPrefixStart(uint32_t end) {
  // In a dictionary ordered by headword the lines that begin with the word
  // follow those whose headword sorts before it: halve the range to the
  // last such line found, then walk.
  uint32_t lo = walk_from_;
  uint32_t hi = std::min(end, reader_.dictionary_size());
  const auto head_bytes = static_cast<uint32_t>(2 * DIX_MAX_HANZI + 32);
  while (hi > lo && hi - lo > kNearBytes) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const uint32_t p = LineEnd(mid);
    if (read_failed()) return ReadFailure();
    if (p >= hi) {
      hi = mid;
      continue;
    }
    std::string_view start = Bytes(p, head_bytes);
    if (read_failed()) return ReadFailure();
    if (ByteLess(LookupHeadword(start), word_)) {
      lo = p;
    } else {
      hi = mid;
    }
  }
  prefix_from_ = lo;
  return DIX_OK;
}

int Cursor::NextWalk(dix_line& line) {
  // Group by group: the walk's lines of the group (the lines that begin
  // with the first hanzi), merged in dictionary order with the results of
  // the lists.
  const uint32_t size = reader_.dictionary_size();
  while (walk_group_ < 3) {
    const int group = kGroups[walk_group_];
    if ((walk_groups_ & group) == 0) {
      NextGroup();
      continue;
    }
    const bool contains = group == DIX_CONTAINS;
    const bool walking = !contains || walk_contains_;
    const bool result_next = contains && next_ < results_.size();
    bool has = false;
    while (walking && walk_at_ < size) {
      std::string_view start = Bytes(walk_at_, 2, kWalkBytes);
      if (read_failed()) return ReadFailure();
      if (start.size() < 2 || start[0] != word_[0] || start[1] != word_[1]) {
        walk_at_ = size;
        break;
      }
      if (result_next && results_[next_].offset < walk_at_) break;
      int line_group;
      bool past;
      if (int code = Classify(walk_at_, line_group, past, kWalkBytes)) return code;
      if (line_group == group) {
        has = true;
        break;
      }
      // Ordered by headword: no line further on begins with the word.
      if (!contains && past) {
        walk_at_ = size;
        break;
      }
      walk_at_ = LineEnd(walk_at_);
      if (read_failed()) return ReadFailure();
    }
    if (result_next && (!has || results_[next_].offset <= walk_at_)) {
      const Result& r = results_[next_++];
      if (has && r.offset == walk_at_) walk_at_ = LineEnd(walk_at_);
      return EmitResult(r, line);
    }
    if (has) {
      const uint32_t at = walk_at_;
      walk_at_ = LineEnd(walk_at_);
      if (read_failed()) return ReadFailure();
      return Emit(at, group, line);
    }
    NextGroup();
  }
  return DIX_DONE;
}

void Cursor::NextGroup() {
  ++walk_group_;
  walk_at_ = walk_group_ < 3 && kGroups[walk_group_] == DIX_CONTAINS ? walk_from_ : prefix_from_;
}

}  // namespace dix::reader
