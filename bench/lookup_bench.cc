// Lookups in process: the same 1000 English words and 1000 Chinese words
// looked up through libdixread and through SQLite's C API, on the tables of
// bench/lookup.sql (FTS5 over the senses; the lines by headword with a
// B-tree index, a prefix being a range of headwords). The library's English
// lookups twice: by a reader that reads its files (library-*) and by one
// that holds them in memory with its keyword table, as LOOKIXD's readers do
// (memory-*). Prepared statements, every result row read. Prints one
// tab-separated row per workload:
//   name queries rows bytes median_s min_s queries_per_s reads_per_query
// then, for the prefix lookups, the queries whose row counts differ between
// the library and SQLite, and for the English ones those whose lines differ
// between the two readers (they answer the same question, so both should
// be 0). The workloads take turns, a pass each, round after round.
//
// Usage: lookup_bench dictionary forward-index reverse-index database [rounds]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "index_format/frequency_layout.h"
#include "reader/dixread.h"

namespace {

constexpr size_t kQueries = 1000;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "lookup_bench: %s\n", what.c_str());
  std::exit(1);
}

std::string ReadWhole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(std::string("cannot read ") + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// `count` items spread evenly over `all` (sorted, so the pick does not
/// depend on the dictionary's order).
std::vector<std::string> Spread(const std::set<std::string>& all, size_t count) {
  if (all.size() < count) Fail("the dictionary has too few distinct words to pick from");
  std::vector<std::string> sorted(all.begin(), all.end()), picked;
  for (size_t i = 0; i < count; ++i) picked.push_back(sorted[i * sorted.size() / count]);
  return picked;
}

bool IsHanzi(std::string_view word) {
  if (word.empty() || word.size() % 2 != 0) return false;
  for (size_t i = 0; i < word.size(); i += 2) {
    auto lead = static_cast<unsigned char>(word[i]),
         trail = static_cast<unsigned char>(word[i + 1]);
    if (lead < 0xB0 || lead > 0xF7 || trail < 0xA1 || trail > 0xFE) return false;
  }
  return true;
}

/// The queries, picked from the dictionary's entry lines: English words
/// that make up a sense alone (two letters or more, in lower case), and
/// headwords made of hanzi only.
void PickQueries(const std::string& dictionary, std::vector<std::string>* english,
                 std::vector<std::string>* chinese) {
  std::set<std::string> words, headwords;
  size_t at = 0;
  while (at < dictionary.size()) {
    size_t end = dictionary.find('\n', at);
    if (end == std::string::npos) end = dictionary.size();
    std::string_view line(dictionary.data() + at, end - at);
    at = end + 1;
    if (line.empty() || static_cast<unsigned char>(line[0]) <= 0xA0) continue;
    std::string_view headword = line.substr(0, line.find(' '));
    if (IsHanzi(headword)) headwords.emplace(headword);
    size_t slash = line.find('/');
    while (slash != std::string_view::npos) {
      size_t next = line.find('/', slash + 1);
      if (next == std::string_view::npos) break;
      std::string_view sense = line.substr(slash + 1, next - slash - 1);
      slash = next;
      if (sense.size() < 2) continue;
      if (!std::all_of(sense.begin(), sense.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }))
        continue;
      std::string word(sense);
      for (char& c : word) c = static_cast<char>(c | 0x20);
      words.insert(word);
    }
  }
  *english = Spread(words, kQueries);
  *chinese = Spread(headwords, kQueries);
}

/// What one pass over the queries found: rows and their bytes.
struct Pass {
  uint64_t rows = 0;
  uint64_t bytes = 0;
  uint64_t reads = 0;
  std::vector<uint64_t> rows_per_query;
};

struct Workload {
  std::string name;
  std::function<Pass()> pass;
};

// Every row's bytes are looked at, so that no read can be left out.
volatile unsigned sink;

void Touch(Pass& pass, const unsigned char* bytes, size_t length) {
  pass.bytes += length;
  if (length) sink = sink + bytes[0] + bytes[length - 1];
}

// ---------------------------------------------------------------- the library

struct Library {
  dix_reader* reader = nullptr;
  dix_cursor* cursor = nullptr;
  /// A reader that reads its files (dix_open); with `in_memory` one that
  /// holds them and the keyword table (dix_hold_in_memory), as LOOKIXD's
  /// readers do.
  Library(const char* dictionary, const char* forward, const char* reverse, bool in_memory) {
    int code = dix_open(dictionary, forward, reverse, &reader);
    if (code == DIX_OK && in_memory) code = dix_hold_in_memory(reader, DIX_DEFAULT_WORD_LIMIT);
    if (code != DIX_OK)
      Fail(std::string("dix_open: ") + (reader ? dix_errmsg(reader) : "no memory"));
    // The frequency file beside the dictionary, as LOOKIX and LOOKIXD use it.
    const std::string frequencies = dix::DefaultFrequenciesPath(dictionary);
    if (access(frequencies.c_str(), F_OK) == 0) {
      if (dix_attach_frequencies(reader, frequencies.c_str()) != DIX_OK) {
        Fail("dix_attach_frequencies: " + std::string(dix_frequencies_warning(reader)));
      }
      std::fprintf(stderr, "lookup_bench: ranking with %s\n", frequencies.c_str());
    }
    if (dix_cursor_open(reader, &cursor) != DIX_OK) Fail("dix_cursor_open failed");
  }
  ~Library() {
    dix_cursor_close(cursor);
    dix_close(reader);
  }

  void Drain(Pass& pass, int code) {
    if (code != DIX_OK) Fail(std::string("lookup: ") + dix_cursor_errmsg(cursor));
    uint64_t rows = pass.rows;
    dix_line line;
    while ((code = dix_next(cursor, &line)) == DIX_ROW) {
      ++pass.rows;
      Touch(pass, reinterpret_cast<const unsigned char*>(line.bytes), line.available);
    }
    if (code != DIX_DONE) Fail(std::string("dix_next: ") + dix_cursor_errmsg(cursor));
    pass.rows_per_query.push_back(pass.rows - rows);
  }

  Pass Words(const std::vector<std::string>& words, int flags) {
    Pass pass;
    uint64_t reads = dix_cursor_reads(cursor);
    for (const std::string& word : words) {
      Drain(pass, dix_find_words(cursor, word.data(), word.size(), DIX_DEFAULT_WORD_LIMIT, flags));
    }
    pass.reads = dix_cursor_reads(cursor) - reads;
    return pass;
  }

  /// The offsets of the lines a ranked lookup of `word` finds, in order.
  std::vector<uint64_t> Lines(const std::string& word) {
    std::vector<uint64_t> offsets;
    int code = dix_find_words(cursor, word.data(), word.size(), DIX_DEFAULT_WORD_LIMIT, DIX_RANKED);
    if (code != DIX_OK) Fail(std::string("lookup: ") + dix_cursor_errmsg(cursor));
    dix_line line;
    while ((code = dix_next(cursor, &line)) == DIX_ROW) offsets.push_back(line.offset);
    if (code != DIX_DONE) Fail(std::string("dix_next: ") + dix_cursor_errmsg(cursor));
    return offsets;
  }

  Pass Hanzi(const std::vector<std::string>& words, int groups) {
    Pass pass;
    uint64_t reads = dix_cursor_reads(cursor);
    for (const std::string& word : words) {
      Drain(pass, dix_find_hanzi(cursor, word.data(), word.size(), groups));
    }
    pass.reads = dix_cursor_reads(cursor) - reads;
    return pass;
  }
};

std::string ToUtf8(const std::string& gb2312) {
  std::string out(gb2312.size() * 3 / 2 + 1, '\0');
  size_t written = 0;
  if (dix_to_utf8(gb2312.data(), gb2312.size(), out.data(), out.size(), &written) != DIX_OK) {
    Fail("dix_to_utf8 failed");
  }
  out.resize(written);
  return out;
}

// ---------------------------------------------------------------- SQLite

struct Sqlite {
  sqlite3* db = nullptr;
  sqlite3_stmt* match = nullptr;
  sqlite3_stmt* range = nullptr;

  explicit Sqlite(const char* path) {
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      Fail(std::string("sqlite3_open_v2: ") + sqlite3_errmsg(db));
    }
    Prepare("SELECT headword, senses FROM entries WHERE entries MATCH ?1", &match);
    Prepare("SELECT line FROM heads WHERE headword >= ?1 AND headword < ?2", &range);
  }
  ~Sqlite() {
    sqlite3_finalize(match);
    sqlite3_finalize(range);
    sqlite3_close(db);
  }

  void Prepare(const char* sql, sqlite3_stmt** statement) {
    if (sqlite3_prepare_v2(db, sql, -1, statement, nullptr) != SQLITE_OK) {
      Fail(std::string("sqlite3_prepare_v2: ") + sqlite3_errmsg(db));
    }
  }

  void Drain(Pass& pass, sqlite3_stmt* statement) {
    uint64_t rows = pass.rows;
    int code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
      ++pass.rows;
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const unsigned char* text = sqlite3_column_text(statement, column);
        Touch(pass, text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
      }
    }
    if (code != SQLITE_DONE) Fail(std::string("sqlite3_step: ") + sqlite3_errmsg(db));
    sqlite3_reset(statement);
    pass.rows_per_query.push_back(pass.rows - rows);
  }

  // The words are letters only, so a quoted FTS5 string holds each as it is.
  Pass Words(const std::vector<std::string>& quoted) {
    Pass pass;
    for (const std::string& word : quoted) {
      sqlite3_bind_text(match, 1, word.data(), static_cast<int>(word.size()), SQLITE_STATIC);
      Drain(pass, match);
    }
    return pass;
  }

  // A headword that begins with `word` sorts from `word` up to `word`
  // followed by the highest code point.
  Pass Prefixes(const std::vector<std::string>& words, const std::vector<std::string>& ends) {
    Pass pass;
    for (size_t i = 0; i < words.size(); ++i) {
      sqlite3_bind_text(range, 1, words[i].data(), static_cast<int>(words[i].size()),
                        SQLITE_STATIC);
      sqlite3_bind_text(range, 2, ends[i].data(), static_cast<int>(ends[i].size()), SQLITE_STATIC);
      Drain(pass, range);
    }
    return pass;
  }
};

// ---------------------------------------------------------------- timing

// Every workload once to warm up (the files in the page cache, the caches
// filled), then round after round each workload once, so that a change in
// the machine's load falls on all of them alike.
void Measure(const std::vector<Workload>& workloads, int rounds) {
  std::vector<Pass> passes;
  for (const Workload& workload : workloads) passes.push_back(workload.pass());
  std::vector<std::vector<double>> seconds(workloads.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < workloads.size(); ++i) {
      auto start = std::chrono::steady_clock::now();
      passes[i] = workloads[i].pass();
      seconds[i].push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  for (size_t i = 0; i < workloads.size(); ++i) {
    const Pass& pass = passes[i];
    std::sort(seconds[i].begin(), seconds[i].end());
    double median = seconds[i][seconds[i].size() / 2];
    std::printf("%s\t%zu\t%llu\t%llu\t%.6f\t%.6f\t%.0f\t%.2f\n", workloads[i].name.c_str(),
                pass.rows_per_query.size(), static_cast<unsigned long long>(pass.rows),
                static_cast<unsigned long long>(pass.bytes), median, seconds[i].front(),
                static_cast<double>(pass.rows_per_query.size()) / median,
                static_cast<double>(pass.reads) / static_cast<double>(pass.rows_per_query.size()));
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::fprintf(stderr,
                 "usage: lookup_bench dictionary forward-index reverse-index database [rounds]\n");
    return 2;
  }
  const int rounds = argc == 6 ? std::max(1, std::atoi(argv[5])) : 11;
  std::vector<std::string> english, chinese;
  PickQueries(ReadWhole(argv[1]), &english, &chinese);

  std::vector<std::string> quoted, chinese_utf8, chinese_ends;
  for (const std::string& word : english) quoted.push_back('"' + word + '"');
  for (const std::string& word : chinese) {
    chinese_utf8.push_back(ToUtf8(word));
    chinese_ends.push_back(chinese_utf8.back() + "\xF4\x8F\xBF\xBF");  // U+10FFFF
  }

  Library library(argv[1], argv[2], argv[3], false);
  Library memory(argv[1], argv[2], argv[3], true);
  Sqlite sqlite(argv[4]);

  const std::vector<Workload> workloads = {
      {"library-english", [&] { return library.Words(english, 0); }},
      {"library-english-ranked", [&] { return library.Words(english, DIX_RANKED); }},
      {"memory-english", [&] { return memory.Words(english, 0); }},
      {"memory-english-ranked", [&] { return memory.Words(english, DIX_RANKED); }},
      {"sqlite-english-fts5", [&] { return sqlite.Words(quoted); }},
      {"library-chinese-prefix", [&] { return library.Hanzi(chinese, DIX_EQUAL | DIX_PREFIX); }},
      {"library-chinese-all", [&] { return library.Hanzi(chinese, DIX_ALL); }},
      {"sqlite-chinese-range", [&] { return sqlite.Prefixes(chinese_utf8, chinese_ends); }},
  };
  Measure(workloads, rounds);

  // The prefix lookups answer the same question on both sides.
  Pass ours = library.Hanzi(chinese, DIX_EQUAL | DIX_PREFIX);
  Pass theirs = sqlite.Prefixes(chinese_utf8, chinese_ends);
  size_t differ = 0;
  for (size_t i = 0; i < chinese.size(); ++i) {
    if (ours.rows_per_query[i] != theirs.rows_per_query[i]) {
      if (differ++ == 0) {
        std::fprintf(
            stderr, "lookup_bench: %s: %llu lines through the library, %llu through SQLite\n",
            chinese_utf8[i].c_str(), static_cast<unsigned long long>(ours.rows_per_query[i]),
            static_cast<unsigned long long>(theirs.rows_per_query[i]));
      }
    }
  }
  std::printf("prefix-row-counts-differ\t%zu\n", differ);

  // Both readers find the same lines for each word, in the same order.
  size_t english_differ = 0;
  for (const std::string& word : english) {
    if (library.Lines(word) != memory.Lines(word)) ++english_differ;
  }
  std::printf("memory-english-lines-differ\t%zu\n", english_differ);
  return 0;
}
