#include "reader/hanzi_search.h"

#include <algorithm>
#include <iterator>

#include "base/format.h"
#include "index_format/entry_lines.h"
#include "index_format/hanzi_slot.h"
#include "index_format/lookup_headword.h"
#include "reader/cursor.h"
#include "reader/frequencies.h"
#include "reader/hanzi_rank.h"
#include "reader/headword_table.h"
#include "reader/reader_messages.h"
#include "reader/text_conversion.h"

namespace dix::reader {
namespace {

// Whether `word` can be the whole headword of a line: 1 to 2 *
// DIX_MAX_HANZI bytes of GB2312 text (printable ASCII, and pairs of a lead
// byte A1-F7 and a trail byte A1-FE) without a byte that ends a headword.
bool IsHeadwordText(std::string_view word) {
  if (word.empty() || word.size() > 2 * DIX_MAX_HANZI) return false;
  for (size_t i = 0; i < word.size();) {
    const auto c = static_cast<uint8_t>(word[i]);
    if (c >= 0x80) {
      if (i + 1 == word.size() || !IsGb2312Pair(c, static_cast<uint8_t>(word[i + 1]))) {
        return false;
      }
      i += 2;
    } else {
      if (c <= 0x20 || c == 0x7F || EndsLookupHeadword(word[i])) return false;
      ++i;
    }
  }
  return true;
}

// Whether the character at `i` of a headword text is a hanzi of a slot.
bool IsHanziAt(std::string_view word, size_t i) {
  return static_cast<uint8_t>(word[i]) >= 0xB0;
}

bool ByteLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
  });
}

int SlotAt(std::string_view word, size_t i) {
  return SlotNumber(static_cast<uint8_t>(word[i]), static_cast<uint8_t>(word[i + 1]));
}

// Which group `headword` puts its line in for `word`.
int GroupOf(std::string_view headword, std::string_view word) {
  if (headword == word) return DIX_EQUAL;
  if (headword.starts_with(word)) return DIX_PREFIX;
  for (size_t i = 0; i < headword.size();) {
    i += static_cast<uint8_t>(headword[i]) >= 0xA1 ? 2 : 1;
    if (headword.substr(std::min(i, headword.size())).starts_with(word)) return DIX_CONTAINS;
  }
  return 0;
}

// Whether a line of `group`, found among the lines that begin with the
// word's first hanzi, is one this lookup hands out from there: the lines
// that hold the word further on are found there only for a word of one
// hanzi, repeated or not (the postings find the others).
bool WantedFromBegins(int group, int groups, bool single) {
  return (group & groups) != 0 && (group != DIX_CONTAINS || single);
}

}  // namespace

HanziSearch::HanziSearch(Cursor& cursor) : c_(cursor) {
  for (auto& list : lists_) list.reserve(ResultSet::kMostItems);
  candidates_.reserve(2 * ResultSet::kMostItems);
  scratch_.reserve(ResultSet::kMostItems);
  merged_.reserve(2 * ResultSet::kMostItems);
  word_.reserve(2 * DIX_MAX_HANZI);
  previous_.reserve(static_cast<size_t>(kReverseLayout.line_buffer));
}

int HanziSearch::Classify(uint32_t offset, int& group, bool& past, uint32_t ahead) {
  group = 0;
  past = false;
  kept_read_ = {};
  const auto piece = static_cast<uint32_t>(kReverseLayout.read_bytes());
  std::string_view read = c_.window().Bytes(offset, piece, ahead);
  if (c_.window().read_failed()) return c_.ReadFailure();
  if (size_t lf = read.find('\n'); lf != std::string_view::npos) read = read.substr(0, lf + 1);
  // Only what the reverse builder takes for an entry line can be found.
  if (offset < c_.reader().header_end() || !IsHandledRead(read, kReverseLayout) ||
      !IsReverseEntry(static_cast<uint8_t>(read[0]))) {
    return DIX_OK;
  }
  kept_read_ = read;
  const std::string_view headword = LookupHeadword(read);
  group = GroupOf(headword, word_);
  past = group != DIX_EQUAL && group != DIX_PREFIX && ByteLess(word_, headword);
  return DIX_OK;
}

int HanziSearch::Find(std::string_view word, int groups) {
  c_.Reset();
  const IndexFile* index = c_.reader().reverse();
  if (index == nullptr) return c_.Fail(DIX_ENOINDEX, Format(msg::kNoIndex, "reverse"));
  const bool ranked = (groups & DIX_HANZI_RANKED) != 0;
  groups &= ~DIX_HANZI_RANKED;
  if (groups <= 0 || (groups & ~DIX_ALL) != 0) return c_.Fail(DIX_EMISUSE, msg::kMisuse);
  rank_rules_ = !ranked                                ? 0u
                : c_.reader().frequencies() != nullptr ? unsigned{kHanziLearnerRules}
                                                       : unsigned{kHanziRankRules};
  if (!IsHeadwordText(word)) return c_.Fail(DIX_EQUERY, msg::kNotHanziWord);
  word_.assign(word);
  // No slot lists a line that begins with no hanzi, and only a line that
  // does begins with such a word: the table of headwords has them.
  if (!IsHanziAt(word, 0)) return FindUnslotted(groups);

  // The word's different hanzi; the lists of the rarest few are read.
  int distinct = 0;
  for (size_t i = 0; i < word.size(); i += static_cast<uint8_t>(word[i]) >= 0xA1 ? 2 : 1) {
    if (!IsHanziAt(word, i)) continue;
    const int s = SlotAt(word, i);
    if (std::find(slots_, slots_ + distinct, s) == slots_ + distinct) slots_[distinct++] = s;
  }
  single_ = distinct == 1;
  std::sort(slots_, slots_ + distinct,
            [&](int x, int y) { return index->ItemCount(x) < index->ItemCount(y); });
  lists_used_ = std::min(distinct, kLists);

  if (c_.reader().ordered()) {
    const int code = FindHanziLines(*index, groups, nullptr);
    if (code != kDisorder) return code;
    // Found out of order on the way: nothing was handed out yet, so the
    // lookup starts again on the table, as every later one will.
    c_.reader().MarkUnordered();
    c_.Reset();
  }
  const HeadwordTable* table = nullptr;
  if (Status s = c_.reader().Headwords(table); s.code != DIX_OK) return c_.Fail(s.code, s.message);
  return FindHanziLines(*index, groups, table);
}

int HanziSearch::FindHanziLines(const IndexFile& index, int groups, const HeadwordTable* table) {
  const int first = SlotAt(word_, 0);
  const bool begins =
      (groups & (DIX_EQUAL | DIX_PREFIX)) != 0 || (single_ && (groups & DIX_CONTAINS) != 0);
  if (begins) {
    const int code = table != nullptr ? BeginsFromTable(*table, first, groups)
                                      : BeginsFromRange(index, first, groups);
    if (code != DIX_OK) return code;
  }

  // A line that holds the word further on holds each of its hanzi after
  // its first character, and so is in the list of each but the one it
  // begins with, if any: those that begin with a hanzi x of the word are
  // among the lines that begin with x.
  if (groups & DIX_CONTAINS) {
    uint32_t from[kLists], to[kLists];
    for (int i = 0; i < lists_used_; ++i) {
      list_keys_[i] = slots_[i];
      if (int code = c_.slots().ReadList(index, slots_[i], lists_[i], &from[i], &to[i]))
        return code;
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
        if (!intersect(x, scratch_)) continue;
        if (table != nullptr) {
          std::span<const uint32_t> lines = table->Offsets(slots_[x]);
          auto end = std::set_intersection(scratch_.begin(), scratch_.end(), lines.begin(),
                                           lines.end(), scratch_.begin());
          scratch_.erase(end, scratch_.end());
        } else {
          // Ordered by headword: x's lines stand in its first-entry range.
          auto begin = std::lower_bound(scratch_.begin(), scratch_.end(), from[x]);
          auto end = std::lower_bound(begin, scratch_.end(), std::max(from[x], to[x]));
          scratch_.erase(end, scratch_.end());
          scratch_.erase(scratch_.begin(), begin);
        }
        merged_.clear();
        std::set_union(candidates_.begin(), candidates_.end(), scratch_.begin(), scratch_.end(),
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
      if (int code = c_.slots().CheckItem(index, list_keys_[in], lists_[in], offset, line))
        return code;
      // A later piece of a long line has no headword of its own.
      if (line != offset) continue;
      int group;
      bool past;
      if (int code = Classify(offset, group, past, DictionaryWindow::kNearBytes)) return code;
      if (group == DIX_CONTAINS) {
        c_.results().push_back({offset, 0, group});
        c_.result_set().Keep(c_.results().back(), kept_read_);
      }
    }
  }
  return Finish();
}

int HanziSearch::FindUnslotted(int groups) {
  const HeadwordTable* table = nullptr;
  if (Status s = c_.reader().Headwords(table); s.code != DIX_OK) return c_.Fail(s.code, s.message);
  if (groups & (DIX_EQUAL | DIX_PREFIX)) {
    const HeadwordTable::Range lines = table->Lines(HeadwordTable::kUnslotted);
    for (uint32_t i = lines.begin; i < lines.end; ++i) {
      const int group = GroupOf(table->Headword(i), word_);
      if ((group & groups & (DIX_EQUAL | DIX_PREFIX)) != 0) {
        c_.results().push_back({table->Offset(i), 0, group});
      }
    }
  }
  // The word may stand further on in any headword.
  if (groups & DIX_CONTAINS) {
    for (uint32_t i = 0; i < table->size(); ++i) {
      if (GroupOf(table->Headword(i), word_) == DIX_CONTAINS) {
        c_.results().push_back({table->Offset(i), 0, DIX_CONTAINS});
      }
    }
  }
  return Finish();
}

int HanziSearch::Finish() {
  if (rank_rules_ != 0) {
    if (int code = RankHanziLines()) return code;
  }
  // Group by group, each by rank (dictionary order unranked).
  std::sort(c_.results().begin(), c_.results().end(),
            [](const ResultSet::Result& a, const ResultSet::Result& b) {
              if (a.group != b.group) return a.group < b.group;
              if (a.rank != b.rank) return a.rank < b.rank;
              return a.offset < b.offset;
            });
  return c_.result_set().Ready();
}

int HanziSearch::RankHanziLines() {
  // The facts of each line of the prefix and contains groups; the equal
  // group is the word itself, in dictionary order.
  rank_facts_.clear();
  rank_headwords_.clear();
  rank_heads_.clear();
  const auto piece = static_cast<uint32_t>(kReverseLayout.read_bytes());
  for (ResultSet::Result& r : c_.results()) {
    if (r.group == DIX_EQUAL) continue;
    std::string_view text;
    if (r.kept != 0) {
      text = c_.result_set().Kept(r);
    } else {
      text = c_.window().Bytes(r.offset, piece);
      if (c_.window().read_failed()) return c_.ReadFailure();
    }
    rank_facts_.push_back(HanziFactsOf(text));
    const std::string_view headword = LookupHeadword(text);
    if (const Frequencies* f = c_.reader().frequencies();
        f != nullptr && (rank_rules_ & kHanziRankFrequency)) {
      const int frequency = f->Of(r.offset, headword);
      if (frequency < 0) {
        // The file does not fit: refused, and this lookup ranks without it.
        c_.reader().RefuseFrequencies(
            f->Refusal(frequency, r.offset, c_.reader().dictionary_name()));
        rank_rules_ &= ~unsigned{kHanziRankFrequency};
      }
      rank_facts_.back().frequency = static_cast<uint8_t>(std::max(frequency, 0));
    }
    rank_heads_.push_back(
        {static_cast<uint32_t>(rank_headwords_.size()), static_cast<uint32_t>(headword.size())});
    rank_headwords_.append(headword);
  }
  for (int group : {DIX_PREFIX, DIX_CONTAINS}) {
    rank_views_.clear();
    facts_of_group_.clear();
    size_t i = 0;
    for (const ResultSet::Result& r : c_.results()) {
      if (r.group == DIX_EQUAL) continue;
      if (r.group == group) {
        rank_views_.push_back(
            std::string_view(rank_headwords_).substr(rank_heads_[i].first, rank_heads_[i].second));
        facts_of_group_.push_back(rank_facts_[i]);
      }
      ++i;
    }
    CountCompounds(rank_views_, facts_of_group_);
    i = 0;
    size_t in_group = 0;
    for (ResultSet::Result& r : c_.results()) {
      if (r.group == DIX_EQUAL) continue;
      if (r.group == group) r.rank = HanziRankKey(facts_of_group_[in_group++], rank_rules_);
      ++i;
    }
  }
  return DIX_OK;
}

int HanziSearch::BeginsFromTable(const HeadwordTable& table, int first, int groups) {
  const HeadwordTable::Range lines = table.Lines(first);
  for (uint32_t i = lines.begin; i < lines.end; ++i) {
    const int group = GroupOf(table.Headword(i), word_);
    if (WantedFromBegins(group, groups, single_))
      c_.results().push_back({table.Offset(i), 0, group});
  }
  return DIX_OK;
}

int HanziSearch::BeginsFromRange(const IndexFile& index, int first, int groups) {
  const uint32_t size = c_.reader().dictionary_size();
  uint32_t from = 0, to = 0;
  if (int code = c_.slots().ReadFirstEntries(index, first, from, to)) return code;
  if (from >= size) return DIX_OK;
  if (to < from) return kDisorder;
  uint32_t line;
  if (int code = c_.slots().CheckFirst(index, first, from, line)) return code;
  const uint32_t range_from = line == from ? from : c_.window().LineEnd(from);
  if (c_.window().read_failed()) return c_.ReadFailure();
  // A word of one hanzi, repeated or not, holds itself further on only in
  // lines of the whole range; otherwise the walk starts where the word's
  // headwords would begin and stops past them.
  const bool whole_range = single_ && (groups & DIX_CONTAINS) != 0;
  uint32_t at = range_from;
  if (!whole_range) {
    if (int code = FindPrefixStart(range_from, std::max(to, range_from), at)) return code;
  }
  previous_.clear();
  while (at < size) {
    std::string_view start = c_.window().Bytes(at, 2, DictionaryWindow::kWalkBytes);
    if (c_.window().read_failed()) return c_.ReadFailure();
    const bool begins = start.size() == 2 && start[0] == word_[0] && start[1] == word_[1];
    // Ordered by headword, the range holds the lines of its character, and
    // they end where the next character's begin.
    if (begins != (at < to)) return kDisorder;
    if (!begins) break;
    int group;
    bool past;
    if (int code = Classify(at, group, past, DictionaryWindow::kWalkBytes)) return code;
    if (!kept_read_.empty()) {
      const std::string_view headword = LookupHeadword(kept_read_);
      if (ByteLess(headword, previous_)) return kDisorder;
      previous_.assign(headword);
      if (WantedFromBegins(group, groups, single_)) {
        c_.results().push_back({at, 0, group});
        c_.result_set().Keep(c_.results().back(), kept_read_);
      }
      if (past && !whole_range) break;
    }
    at = c_.window().LineEnd(at);
    if (c_.window().read_failed()) return c_.ReadFailure();
  }
  return DIX_OK;
}

int HanziSearch::FindPrefixStart(uint32_t from, uint32_t end, uint32_t& start) {
  // In a dictionary ordered by headword the lines that begin with the word
  // follow those whose headword sorts before it: halve the range to the
  // last such line found, then walk.
  uint32_t lo = from;
  uint32_t hi = std::min(end, c_.reader().dictionary_size());
  const auto head_bytes = static_cast<uint32_t>(2 * DIX_MAX_HANZI + 32);
  while (hi > lo && hi - lo > DictionaryWindow::kNearBytes) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const uint32_t p = c_.window().LineEnd(mid);
    if (c_.window().read_failed()) return c_.ReadFailure();
    if (p >= hi) {
      hi = mid;
      continue;
    }
    std::string_view head = c_.window().Bytes(p, head_bytes);
    if (c_.window().read_failed()) return c_.ReadFailure();
    // Every line inside the range begins with its character.
    if (head.size() < 2 || head[0] != word_[0] || head[1] != word_[1]) return kDisorder;
    if (ByteLess(LookupHeadword(head), word_)) {
      lo = p;
    } else {
      hi = mid;
    }
  }
  start = lo;
  return DIX_OK;
}

}  // namespace dix::reader
