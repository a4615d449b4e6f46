// A Chinese lookup through the reverse index, and what it keeps from one
// lookup to the next: the word and its hanzi, the lists of the rarest of
// them, the candidate lines, and the headword the walk met last.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/dixread.h"
#include "reader/hanzi_rank.h"
#include "reader/headword_table.h"
#include "reader/reader.h"

namespace dix::reader {

class Cursor;

class HanziSearch {
 public:
  /// A search that works with `cursor`'s reads and results.
  explicit HanziSearch(Cursor& cursor);

  /// Puts into the cursor's results the lines whose headword is, begins
  /// with or holds `word`, as dix_find_hanzi promises.
  int Find(std::string_view word, int groups);

 private:
  // The group of the line at `offset` for the word in word_, 0 for none.
  // `past`: the line's headword sorts after the word and does not begin
  // with it.
  int Classify(uint32_t offset, int& group, bool& past, uint32_t ahead);
  // What a lookup on a dictionary thought ordered returns when it finds the
  // order broken, before it hands out anything.
  static constexpr int kDisorder = -1;
  // The lines of word_ in `groups`, through the first-entry ranges or,
  // when `table` is given, through it; kDisorder from the ranges when they
  // show the dictionary out of order.
  int FindHanziLines(const IndexFile& index, int groups, const HeadwordTable* table);
  // The results among the lines that begin with the hanzi of slot `first`.
  int BeginsFromTable(const HeadwordTable& table, int first, int groups);
  // The lines of word_, which begins with no hanzi, in `groups`, from the
  // reader's table of headwords.
  int FindUnslotted(int groups);
  // Ranks (when asked) and orders the results found, and hands them out.
  int Finish();
  // Sets the rank of the prefix and contains results by rank_rules_.
  int RankHanziLines();
  int BeginsFromRange(const IndexFile& index, int first, int groups);
  // Sets `start`: where the walk for the lines that begin with the word
  // may start, searching the first hanzi's range [from, end).
  int FindPrefixStart(uint32_t from, uint32_t end, uint32_t& start);

  Cursor& c_;
  // The lists of the rarest hanzi of a Chinese word (the rest of its
  // hanzi only narrow the candidates further), and one for the first
  // hanzi's slot.
  static constexpr int kLists = 4;
  std::vector<uint32_t> lists_[kLists + 1];
  int list_keys_[kLists] = {};
  int lists_used_ = 0;
  std::vector<uint32_t> candidates_;
  std::vector<uint32_t> scratch_;
  std::vector<uint32_t> merged_;

  // The Chinese word looked up, its different hanzi (the rarest first),
  // whether it has only one, and the headword the walk met last.
  std::string word_;
  int slots_[DIX_MAX_HANZI] = {};
  bool single_ = false;
  std::string previous_;
  // A ranked Chinese lookup: its rules, and the facts and headwords of the
  // lines it ranks.
  unsigned rank_rules_ = 0;
  std::vector<HanziFacts> rank_facts_;
  std::vector<HanziFacts> facts_of_group_;
  std::string rank_headwords_;
  std::vector<std::pair<uint32_t, uint32_t>> rank_heads_;  // at, size in rank_headwords_
  std::vector<std::string_view> rank_views_;
  std::string_view kept_read_;  // the read Classify looked at last
};

}  // namespace dix::reader
