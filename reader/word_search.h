// An English lookup through the forward index, and what it keeps from one
// lookup to the next (the query's words, the list it walks, the keywords
// of the line it looks at), so that a lookup allocates nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "index_format/keywords.h"
#include "reader/posting_table.h"
#include "reader/reader.h"
#include "reader/stop_sense_table.h"

namespace dix::reader {

class Cursor;

class WordSearch {
 public:
  /// A search that works with `cursor`'s reads and results.
  explicit WordSearch(Cursor& cursor);

  /// Puts into the cursor's results the lines that hold every word of
  /// `query`, as dix_find_words promises.
  int Find(std::string_view query, int word_limit, int flags);

 private:
  // What a step returns when a record of the frequency file does not fit
  // its line (the file is refused then).
  static constexpr int kMisfit = -1;
  /// Puts the lines that hold `words` into the results, ranked.
  int FindLines(const IndexFile& index, std::span<const std::string_view> words, int word_limit);
  /// The same from the reader's table of keywords in memory.
  int FindPostings(const PostingTable& table, std::span<const std::string_view> words);
  /// Adds the line at `line` to the results, ranked; keeps its first `kept`
  /// bytes (the whole line) when not 0.
  int Add(uint32_t line, size_t kept, std::span<const std::string_view> words);
  /// Adds the lines that hold a sense of the stop words `words`, found in
  /// the reader's table of such senses (made by the first such lookup).
  int FindStopSenses(std::span<const std::string_view> words, int word_limit);
  /// Ranks the results as `flags` ask and ends the lookup.
  int Finish(int flags);

  Cursor& c_;
  std::string query_;  // lower-cased
  std::vector<std::string_view> runs_;
  std::vector<std::string_view> words_;  // those the index is asked for
  std::vector<uint32_t> list_;
  std::vector<StopSenseTable::Found> stop_found_;
  std::vector<PostingTable::List> lists_;  // the words' lists in the table
  KeywordList keywords_;
  std::string read_;  // a read of the dictionary with a NUL after it
};

}  // namespace dix::reader
