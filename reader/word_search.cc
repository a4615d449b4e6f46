#include "reader/word_search.h"

#include <algorithm>

#include "base/format.h"
#include "base/utf8.h"
#include "index_format/entry_lines.h"
#include "index_format/keywords.h"
#include "index_format/letter_runs.h"
#include "index_format/lookup_headword.h"
#include "index_format/lower_case.h"
#include "reader/compound_table.h"
#include "reader/cursor.h"
#include "reader/frequencies.h"
#include "reader/query_words.h"
#include "reader/reader_messages.h"
#include "reader/stop_sense_table.h"
#include "reader/stop_senses.h"
#include "reader/word_rank.h"

namespace dix::reader {
namespace {

constexpr size_t kMostQueryBytes = 1023;

// What a lookup reads at an item: the builder's read there, the byte after
// it, and so most often the lines after it that the ranking looks at.
constexpr uint32_t kItemReadBytes = 1024;
// Items at most this far apart are read together: a read costs about as
// much as copying this many bytes more.
constexpr uint32_t kCoalesceGap = 8192;

// The first few bytes of an over-long query, for its message: enough to
// tell which it was, and not cut inside a UTF-8 character.
std::string_view QueryStart(std::string_view query) {
  constexpr size_t kShown = 40;
  return Utf8Prefix(query, kShown);
}

}  // namespace

WordSearch::WordSearch(Cursor& cursor) : c_(cursor) {
  query_.reserve(kMostQueryBytes + 1);
  runs_.reserve(512);
  words_.reserve(512);
  list_.reserve(ResultSet::kMostItems);
  stop_found_.reserve(ResultSet::kMostItems);
  lists_.reserve(512);
  read_.reserve(static_cast<size_t>(kForwardLayout.line_buffer));
}

int WordSearch::Find(std::string_view query, int word_limit, int flags) {
  c_.Reset();
  const IndexFile* index = c_.reader().forward();
  if (index == nullptr) return c_.Fail(DIX_ENOINDEX, Format(msg::kNoIndex, "forward"));
  if (word_limit < 1 || word_limit > kLargestWordLimit) {
    return c_.Fail(DIX_EMISUSE, Format(msg::kBadWordLimit, word_limit));
  }
  if ((flags & ~DIX_RANKED) != 0) return c_.Fail(DIX_EMISUSE, msg::kMisuse);
  if (query.size() > kMostQueryBytes) {
    return c_.Fail(DIX_EQUERY,
                   Format(msg::kQueryTooLong, static_cast<long>(query.size()), QueryStart(query)));
  }

  // The query as a sense of its own: its words, and those an index holds.
  query_.assign(query);
  LowerCase(query_.data(), static_cast<int>(query_.size()));
  std::vector<std::string_view>& runs = runs_;
  TakeQueryApart(query_, runs, words_);
  const std::string_view* words = words_.data();
  const size_t count = words_.size();
  if (count == 0) return c_.Fail(DIX_EQUERY, Format(msg::kNoWord, query));
  int code = FindLines(*index, std::span(words, count), word_limit);
  if (code == kMisfit) {
    // A record of the frequency file that does not fit its line: the file
    // is refused, and the lookup made again without it.
    c_.results().clear();
    code = FindLines(*index, std::span(words, count), word_limit);
  }
  if (code != DIX_OK) return code;
  return Finish(flags);
}

int WordSearch::FindLines(const IndexFile& index_file, std::span<const std::string_view> found,
                          int word_limit) {
  if (OnlyStopWords(found)) return FindStopSenses(found, word_limit);
  if (const PostingTable* table = c_.reader().postings();
      table != nullptr && table->word_limit() == word_limit) {
    return FindPostings(*table, found);
  }
  const IndexFile* index = &index_file;
  const std::string_view* words = found.data();
  const size_t count = found.size();

  // Every line that holds them all is listed under each word's key: walk
  // the shortest list.
  int walk = -1;
  for (size_t i = 0; i < count; ++i) {
    const int key = WordHash(words[i], kWordKeys);
    if (walk < 0 || index->ItemCount(key) < index->ItemCount(walk)) walk = key;
  }
  std::vector<uint32_t>& list = list_;
  if (int code = c_.slots().ReadList(*index, walk, list)) return code;

  const auto piece = static_cast<uint32_t>(kForwardLayout.read_bytes());
  const std::vector<ResultSet::Result>& results = c_.results();
  for (size_t i = 0, covered = 0; i < list.size(); ++i) {
    const uint32_t offset = list[i];
    if (i == covered) {
      // The read of this item (with the byte before it, which tells whether
      // it starts a line) and of the items after it that lie so near that
      // the bytes between cost less than a read of their own.
      const uint32_t from = offset == 0 ? 0 : offset - 1;
      uint32_t end = offset + kItemReadBytes;
      while (covered + 1 < list.size() && list[covered + 1] - list[covered] <= kCoalesceGap &&
             list[covered + 1] + kItemReadBytes - from <= DictionaryWindow::kWindowBytes) {
        end = list[++covered] + kItemReadBytes;
      }
      ++covered;
      if (!c_.window().Cover(from, end)) return c_.ReadFailure();
    }
    uint32_t line;
    if (int code = c_.slots().CheckItem(*index, walk, list, offset, line)) return code;
    // A later piece of a long line counts for the line it is part of.
    if (!results.empty() && results.back().offset == line) continue;
    std::string_view read = c_.window().Bytes(offset, piece);
    if (c_.window().read_failed()) return c_.ReadFailure();
    if (size_t lf = read.find('\n'); lf != std::string_view::npos) read = read.substr(0, lf + 1);
    if (!IsHandledRead(read, kForwardLayout) || !IsForwardEntry(static_cast<uint8_t>(read[0]))) {
      continue;
    }
    // The keywords the forward builder finds in the read, from a copy with
    // the NUL the list wants after it.
    read_.assign(read);
    keywords_.Extract(read_.c_str(), static_cast<int>(read_.size()), word_limit);
    const bool all = std::all_of(words, words + count, [&](std::string_view word) {
      return std::any_of(keywords_.begin(), keywords_.end(),
                         [&](const Keyword& keyword) { return keyword.word == word; });
    });
    if (!all) continue;
    if (int code = Add(line, line == offset ? read.size() : 0, std::span(words, count))) {
      return code;
    }
  }
  return DIX_OK;
}

int WordSearch::FindPostings(const PostingTable& table, std::span<const std::string_view> words) {
  // The shortest list walked, each of its reads kept when every other list
  // holds it too: the lists are in dictionary order, so each is looked
  // through once.
  std::vector<PostingTable::List>& lists = lists_;
  lists.clear();
  for (std::string_view word : words) {
    const PostingTable::List list = table.Find(word);
    if (list.empty()) return DIX_OK;
    lists.push_back(list);
  }
  std::swap(lists.front(),
            *std::min_element(lists.begin(), lists.end(),
                              [](const PostingTable::List& a, const PostingTable::List& b) {
                                return a.size() < b.size();
                              }));
  const std::vector<ResultSet::Result>& results = c_.results();
  for (const PostingTable::Posting& posting : lists.front()) {
    // A later piece of a long line counts for the line it is part of.
    if (!results.empty() && results.back().offset == posting.line) continue;
    bool all = true;
    for (size_t i = 1; i < lists.size() && all; ++i) {
      PostingTable::List& list = lists[i];
      while (!list.empty() && list.front().offset < posting.offset) list = list.subspan(1);
      all = !list.empty() && list.front().offset == posting.offset;
    }
    if (!all) continue;
    if (int code = Add(posting.line, posting.line == posting.offset ? posting.size : 0, words)) {
      return code;
    }
  }
  return DIX_OK;
}

int WordSearch::Add(uint32_t line, size_t kept, std::span<const std::string_view> words) {
  // The line and those after it, for the ranking: what the window holds
  // decides for most lines, which begin no line after them; a read of
  // its own only when the window ends while they still might.
  std::string_view text = c_.window().Held(line, kCompoundBytes);
  if (c_.window().read_failed()) return c_.ReadFailure();
  const Frequencies* frequencies = c_.reader().frequencies();
  const bool learner = frequencies != nullptr;
  // The compounds decide only without the frequency file; a reader that
  // holds the dictionary keeps each line's, counted once.
  const CompoundTable* compounds = learner ? nullptr : c_.reader().compounds();
  CompoundCount known;
  if (compounds != nullptr) known = compounds->Of(line);
  RankFacts facts = RankFactsOf(text, runs_, words, learner, compounds ? &known : nullptr);
  if (facts.cut && text.size() < kCompoundBytes) {
    text = c_.window().Bytes(line, kCompoundBytes);
    if (c_.window().read_failed()) return c_.ReadFailure();
    facts = RankFactsOf(text, runs_, words, learner);
  }
  if (learner) {
    if (facts.references_only) return DIX_OK;
    const int frequency = frequencies->Of(line, LookupHeadword(text));
    if (frequency < 0) {
      c_.reader().RefuseFrequencies(
          frequencies->Refusal(frequency, line, c_.reader().dictionary_name()));
      return kMisfit;
    }
    facts.frequency = static_cast<uint8_t>(frequency);
  }
  std::vector<ResultSet::Result>& results = c_.results();
  results.push_back({line, RankKey(facts, learner ? unsigned{kLearnerRankRules} : kAllRankRules),
                     facts.whole ? 1 : 0});
  if (kept > 0) c_.result_set().Keep(results.back(), text.substr(0, kept));
  return DIX_OK;
}

int WordSearch::FindStopSenses(std::span<const std::string_view> words, int word_limit) {
  // The reads that may hold such a sense, found once for the reader by a
  // read of the whole dictionary.
  const Reader& reader = c_.reader();
  const StopSenseTable* table = reader.stop_senses();
  if (table == nullptr) {
    std::unique_ptr<StopSenseTable> made =
        StopSenseTable::Build(c_.window(), reader.dictionary_size());
    if (!made) return c_.ReadFailure();
    table = reader.KeepStopSenses(std::move(made));
  }
  stop_found_.clear();
  table->Find(words, word_limit, stop_found_);
  const auto piece = static_cast<uint32_t>(kForwardLayout.read_bytes());
  for (const StopSenseTable::Found& found : stop_found_) {
    // The table was made from the dictionary as it was then: the read is
    // made again and must still hold the sense.
    std::string_view read = c_.window().Bytes(found.at, piece);
    if (c_.window().read_failed()) return c_.ReadFailure();
    if (size_t lf = read.find('\n'); lf != std::string_view::npos) read = read.substr(0, lf + 1);
    if (!HoldsStopSense(read, words, word_limit)) {
      return c_.Fail(DIX_EIO, Format(msg::kChangedUnderTable, reader.dictionary_name()));
    }
    if (found.at != found.line) {
      read = c_.window().Bytes(found.line, piece);
      if (c_.window().read_failed()) return c_.ReadFailure();
      if (size_t lf = read.find('\n'); lf != std::string_view::npos) read = read.substr(0, lf + 1);
    }
    if (int code = Add(found.line, read.size(), words)) return code;
  }
  return DIX_OK;
}

int WordSearch::Finish(int flags) {
  std::vector<ResultSet::Result>& results = c_.results();
  if (flags & DIX_RANKED) {
    std::sort(results.begin(), results.end(),
              [](const ResultSet::Result& a, const ResultSet::Result& b) {
                return a.rank != b.rank ? a.rank < b.rank : a.offset < b.offset;
              });
  }
  return c_.result_set().Ready();
}

}  // namespace dix::reader
