// The Chinese side of the learner benchmark, rule by rule: the most
// frequent words of a word-frequency list ("word frequency tag" lines in
// UTF-8, as python3-jieba's dict.txt) that are headwords of the dictionary
// and of two or more hanzi, looked up through libdixread as a learner
// would meet them:
//   equal     LOOKIX hanzi WORD           is the word's line first?
//   prefix    --prefix FIRST-HANZI        where does the word rank?
//   contains  --contains LAST-HANZI       where does the word rank?
// The lines of the prefix and contains groups are ordered by every choice
// of the ranking's rules (reader/hanzi_rank.h), so that each rule's share
// shows; the order of the rules the library applies is checked against
// DIX_HANZI_RANKED's.
//
// Usage: hanzi_rank_bench DICTIONARY REVERSE-INDEX FREQUENCIES [WORDS]
// (WORDS: how many frequent words, 1000 by default). Prints one
// tab-separated row per lookup and choice of rules:
//   lookup rules words first first_three first_ten median_rank
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "index_format/lookup_headword.h"
#include "reader/dixread.h"
#include "reader/hanzi_rank.h"

namespace {

using namespace dix::reader;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "hanzi_rank_bench: %s\n", what.c_str());
  std::exit(1);
}

struct Line {
  uint32_t offset;
  std::string headword;
  HanziFacts facts;
};

// The lines of one lookup, unranked, and DIX_HANZI_RANKED's order of them.
struct Lookup {
  std::string word;  // the word to find among them
  std::vector<Line> lines;
  std::vector<uint32_t> ranked;
};

std::vector<std::pair<uint32_t, std::string>> Find(dix_cursor* cursor, const std::string& query,
                                                   int groups) {
  if (dix_find_hanzi(cursor, query.data(), query.size(), groups) != DIX_OK) {
    Fail(dix_cursor_errmsg(cursor));
  }
  std::vector<std::pair<uint32_t, std::string>> found;
  dix_line line;
  int code;
  while ((code = dix_next(cursor, &line)) == DIX_ROW) {
    found.emplace_back(line.offset, std::string(line.bytes, line.available));
  }
  if (code != DIX_DONE) Fail(dix_cursor_errmsg(cursor));
  return found;
}

Lookup LookUp(dix_cursor* cursor, const std::string& word, const std::string& query, int group) {
  Lookup lookup;
  lookup.word = word;
  std::vector<std::string_view> heads;
  for (auto& [offset, text] : Find(cursor, query, group)) {
    lookup.lines.push_back({offset, std::string(dix::LookupHeadword(text)), HanziFactsOf(text)});
  }
  for (const Line& l : lookup.lines) heads.push_back(l.headword);
  std::vector<HanziFacts> facts;
  for (const Line& l : lookup.lines) facts.push_back(l.facts);
  CountCompounds(heads, facts);
  for (size_t i = 0; i < facts.size(); ++i) lookup.lines[i].facts = facts[i];
  for (auto& [offset, text] : Find(cursor, query, group | DIX_HANZI_RANKED)) {
    lookup.ranked.push_back(offset);
  }
  return lookup;
}

// Where the word's first line stands (from 1) when the lines are ordered by
// `rules`; 0 when it is not among them.
size_t RankOf(Lookup& lookup, unsigned rules) {
  std::stable_sort(lookup.lines.begin(), lookup.lines.end(), [&](const Line& a, const Line& b) {
    const uint64_t x = HanziRankKey(a.facts, rules), y = HanziRankKey(b.facts, rules);
    return x != y ? x < y : a.offset < b.offset;
  });
  for (size_t i = 0; i < lookup.lines.size(); ++i) {
    if (lookup.lines[i].headword == lookup.word) return i + 1;
  }
  return 0;
}

struct Choice {
  std::string name;
  unsigned rules;
};

void Report(const char* name, std::vector<Lookup>& lookups, const std::vector<Choice>& choices) {
  for (Lookup& l : lookups) {
    RankOf(l, kHanziRankRules);
    std::vector<uint32_t> order;
    for (const Line& line : l.lines) order.push_back(line.offset);
    if (order != l.ranked) Fail("DIX_HANZI_RANKED differs from the order of its rules");
  }
  for (const Choice& c : choices) {
    size_t first = 0, three = 0, ten = 0;
    std::vector<size_t> ranks;
    for (Lookup& l : lookups) {
      const size_t rank = RankOf(l, c.rules);
      if (rank == 0) Fail("a word its lookup does not find: " + l.word);
      first += rank == 1;
      three += rank <= 3;
      ten += rank <= 10;
      ranks.push_back(rank);
    }
    std::nth_element(ranks.begin(), ranks.begin() + static_cast<long>(ranks.size() / 2),
                     ranks.end());
    std::printf("%s\t%s\t%zu\t%zu\t%zu\t%zu\t%zu\n", name, c.name.c_str(), lookups.size(), first,
                three, ten, ranks.empty() ? 0 : ranks[ranks.size() / 2]);
  }
}

bool AllHanzi(std::string_view word) {
  if (word.size() < 2 || word.size() % 2 != 0) return false;
  for (size_t i = 0; i < word.size(); i += 2) {
    const auto lead = static_cast<uint8_t>(word[i]);
    const auto trail = static_cast<uint8_t>(word[i + 1]);
    if (lead < 0xB0 || lead > 0xF7 || trail < 0xA1 || trail > 0xFE) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) Fail("usage: hanzi_rank_bench DICTIONARY REVERSE-INDEX FREQUENCIES [WORDS]");
  const size_t wanted = argc > 4 ? static_cast<size_t>(std::atol(argv[4])) : 1000;
  dix_reader* reader = nullptr;
  if (dix_open(argv[1], nullptr, argv[2], &reader) != DIX_OK) {
    Fail(std::string("cannot open: ") + (reader ? dix_errmsg(reader) : "no memory"));
  }
  dix_cursor* cursor = nullptr;
  if (dix_cursor_open(reader, &cursor) != DIX_OK) Fail("no memory for a cursor");

  std::set<std::string> headwords;
  {
    std::ifstream in(argv[1], std::ios::binary);
    for (std::string line; std::getline(in, line);) headwords.emplace(dix::LookupHeadword(line));
  }
  std::vector<std::pair<long, std::string>> frequent;  // frequency, GB2312 word
  {
    std::ifstream in(argv[3]);
    if (!in) Fail(std::string("cannot read ") + argv[3]);
    for (std::string word, tag; in >> word;) {
      long frequency = 0;
      in >> frequency >> tag;
      char gb[256];
      size_t written = 0;
      if (dix_to_gb2312(word.data(), word.size(), gb, sizeof gb, &written) != DIX_OK) continue;
      const std::string gb2312(gb, written);
      if (AllHanzi(gb2312) && gb2312.size() >= 4 && headwords.count(gb2312)) {
        frequent.emplace_back(frequency, gb2312);
      }
    }
  }
  std::stable_sort(frequent.begin(), frequent.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  if (frequent.size() > wanted) frequent.resize(wanted);

  std::vector<Lookup> prefix, contains;
  size_t equal_first = 0;
  for (const auto& [frequency, word] : frequent) {
    const auto all = Find(cursor, word, DIX_ALL | DIX_HANZI_RANKED);
    equal_first += !all.empty() && dix::LookupHeadword(all[0].second) == word;
    prefix.push_back(LookUp(cursor, word, word.substr(0, 2), DIX_PREFIX));
    // A word that begins with its last hanzi is among that one's prefixes.
    const std::string last = word.substr(word.size() - 2);
    if (word.substr(0, 2) != last) contains.push_back(LookUp(cursor, word, last, DIX_CONTAINS));
  }

  const struct {
    const char* name;
    unsigned rule;
  } kRules[] = {
      {"reference", kHanziRankReference},      {"proper-name", kHanziRankProperName},
      {"common-hanzi", kHanziRankCommonHanzi}, {"compounds", kHanziRankCompounds},
      {"sense-count", kHanziRankSenseCount},   {"headword-length", kHanziRankHeadwordLength},
  };
  // The rules the library applies, each of them left out, each of the
  // others added, each alone.
  std::vector<Choice> choices = {{"dictionary-order", 0}, {"ranked", kHanziRankRules}};
  for (const auto& r : kRules) {
    const bool used = (kHanziRankRules & r.rule) != 0;
    choices.push_back({std::string(used ? "ranked-without-" : "ranked-with-") + r.name,
                       kHanziRankRules ^ r.rule});
  }
  for (const auto& r : kRules) choices.push_back({std::string("only-") + r.name, r.rule});

  std::printf("lookup\trules\twords\tfirst\tfirst_three\tfirst_ten\tmedian_rank\n");
  std::printf("equal\tranked\t%zu\t%zu\t-\t-\t-\n", frequent.size(), equal_first);
  Report("prefix", prefix, choices);
  Report("contains", contains, choices);
  dix_cursor_close(cursor);
  dix_close(reader);
  return 0;
}
