// The learner benchmark in process, rule by rule: each query of
// learner_queries.py ("word<TAB>gloss", UTF-8) is looked up through
// libdixread, and the lines found are ordered by every choice of the
// ranking's rules (reader/word_rank.h), so that each rule's share shows.
// The order of all the rules is checked against DIX_RANKED's: they must be
// the same, or the run fails.
//
// Usage: learner_bench english DICTIONARY FORWARD-INDEX QUERIES [WORD-LIMIT]
// Prints one tab-separated row per choice of rules:
//   rules queries found first first_three first_ten
// (counts of queries whose word is found at all, first, in the first three
// and first ten lines).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "index_format/keywords.h"
#include "index_format/letter_runs.h"
#include "index_format/lookup_headword.h"
#include "index_format/lower_case.h"
#include "reader/dixread.h"
#include "reader/query_words.h"
#include "reader/word_rank.h"

namespace {

using dix::reader::RankFacts;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "learner_bench: %s\n", what.c_str());
  std::exit(1);
}

std::string ToGb2312(const std::string& utf8) {
  std::string out(utf8.size() + 1, '\0');
  size_t written = 0;
  if (dix_to_gb2312(utf8.data(), utf8.size(), out.data(), out.size(), &written) != DIX_OK) {
    Fail("cannot convert to GB2312: " + utf8);
  }
  out.resize(written);
  return out;
}

struct Line {
  uint32_t offset;
  std::string headword;
  RankFacts facts;
};

struct Query {
  std::string word;  // GB2312
  std::vector<Line> lines;
  std::vector<uint32_t> ranked;  // DIX_RANKED's order
};

Query LookUp(dix_cursor* cursor, const std::string& word, const std::string& gloss,
             int word_limit) {
  Query query{ToGb2312(word), {}, {}};
  const std::string text = ToGb2312(gloss);
  dix_line line;
  if (dix_find_words(cursor, text.data(), text.size(), word_limit, 0) == DIX_OK) {
    std::string lowered = text;
    dix::LowerCase(lowered.data(), static_cast<int>(lowered.size()));
    std::vector<std::string_view> runs, words;
    dix::TakeQueryApart(lowered, runs, words);
    std::vector<uint32_t> offsets;
    int code;
    while ((code = dix_next(cursor, &line)) == DIX_ROW) offsets.push_back(line.offset);
    if (code != DIX_DONE) Fail(dix_cursor_errmsg(cursor));
    std::string bytes(dix::reader::kCompoundBytes, '\0');
    for (uint32_t offset : offsets) {
      size_t got = 0;
      if (dix_read(cursor, offset, bytes.data(), bytes.size(), &got) != DIX_OK) {
        Fail(dix_cursor_errmsg(cursor));
      }
      const std::string_view read(bytes.data(), got);
      query.lines.push_back({offset, std::string(dix::LookupHeadword(read)),
                             dix::reader::RankFactsOf(read, runs, words)});
    }
  }
  if (dix_find_words(cursor, text.data(), text.size(), word_limit, DIX_RANKED) == DIX_OK) {
    int code;
    while ((code = dix_next(cursor, &line)) == DIX_ROW) query.ranked.push_back(line.offset);
    if (code != DIX_DONE) Fail(dix_cursor_errmsg(cursor));
  }
  return query;
}

/// Where the query's word first stands when its lines are ordered by
/// `rules`: 1 for first, 0 when it is not found.
size_t RankOf(Query& query, unsigned rules) {
  std::stable_sort(query.lines.begin(), query.lines.end(), [&](const Line& a, const Line& b) {
    const uint64_t x = dix::reader::RankKey(a.facts, rules);
    const uint64_t y = dix::reader::RankKey(b.facts, rules);
    return x != y ? x < y : a.offset < b.offset;
  });
  for (size_t i = 0; i < query.lines.size(); ++i) {
    if (query.lines[i].headword == query.word) return i + 1;
  }
  return 0;
}

struct Choice {
  std::string name;
  unsigned rules;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::string_view(argv[1]) != "english") {
    Fail("usage: learner_bench english DICTIONARY FORWARD-INDEX QUERIES [WORD-LIMIT]");
  }
  const int word_limit = argc > 5 ? std::atoi(argv[5]) : DIX_DEFAULT_WORD_LIMIT;
  dix_reader* reader = nullptr;
  if (dix_open(argv[2], argv[3], nullptr, &reader) != DIX_OK) {
    Fail(std::string("cannot open: ") + (reader ? dix_errmsg(reader) : "no memory"));
  }
  dix_cursor* cursor = nullptr;
  if (dix_cursor_open(reader, &cursor) != DIX_OK) Fail("no memory for a cursor");

  std::ifstream in(argv[4]);
  if (!in) Fail(std::string("cannot read ") + argv[4]);
  std::vector<Query> queries;
  for (std::string row; std::getline(in, row);) {
    const size_t tab = row.find('\t');
    if (tab == std::string::npos) Fail("a query without a tab: " + row);
    queries.push_back(LookUp(cursor, row.substr(0, tab), row.substr(tab + 1), word_limit));
  }

  using namespace dix::reader;
  const struct {
    const char* name;
    unsigned rule;
  } kRules[] = {
      {"whole-sense", kRankWholeSense},
      {"sense-position", kRankSensePosition},
      {"plain-sense", kRankPlainSense},
      {"common-hanzi", kRankCommonHanzi},
      {"compounds", kRankCompounds},
      {"sense-count", kRankSenseCount},
      {"headword-length", kRankHeadwordLength},
  };
  std::vector<Choice> choices = {
      {"dictionary-order", 0},
      {"whole-sense+headword-length", kRankWholeSense | kRankHeadwordLength},
      {"all", kAllRankRules}};
  for (const auto& r : kRules)
    choices.push_back({std::string("all-but-") + r.name, kAllRankRules & ~r.rule});
  for (const auto& r : kRules) choices.push_back({std::string("only-") + r.name, r.rule});

  // The library's own order is the order of all the rules.
  for (Query& q : queries) {
    RankOf(q, kAllRankRules);
    std::vector<uint32_t> order;
    for (const Line& l : q.lines) order.push_back(l.offset);
    if (order != q.ranked) Fail("DIX_RANKED differs from the order of all the rules");
  }

  std::printf("rules\tqueries\tfound\tfirst\tfirst_three\tfirst_ten\n");
  for (const Choice& c : choices) {
    size_t found = 0, first = 0, three = 0, ten = 0;
    for (Query& q : queries) {
      const size_t rank = RankOf(q, c.rules);
      found += rank > 0;
      first += rank == 1;
      three += rank > 0 && rank <= 3;
      ten += rank > 0 && rank <= 10;
    }
    std::printf("%s\t%zu\t%zu\t%zu\t%zu\t%zu\n", c.name.c_str(), queries.size(), found, first,
                three, ten);
  }
  dix_cursor_close(cursor);
  dix_close(reader);
  return 0;
}
