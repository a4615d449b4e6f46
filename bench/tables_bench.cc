// The tables made in memory for suggestions and pinyin: how long each takes
// to make from the dictionary, what it holds (the library's count and the
// growth of the resident set), and how fast lookups through it run.
// Prints one tab-separated row per table, then one per workload:
//   table bytes_held rss_growth_bytes median_make_ms min_make_ms items
//   workload queries results median_s queries_per_s
//
// Usage: tables_bench dictionary forward-index reverse-index [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "reader/dixread.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "tables_bench: %s\n", what.c_str());
  std::exit(1);
}

double Seconds(const std::function<void()>& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The resident set, in bytes, from /proc.
long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * 4096;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) Fail("usage: tables_bench dictionary forward-index reverse-index [rounds]");
  const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 9;
  dix_reader* reader = nullptr;
  if (dix_open(argv[1], argv[2], argv[3], &reader) != DIX_OK) Fail(dix_errmsg(reader));
  dix_cursor* cursor = nullptr;
  if (dix_cursor_open(reader, &cursor) != DIX_OK) Fail("no cursor");

  // Each table made `rounds` times; the last one kept for the lookups.
  dix_pinyin* pinyin = nullptr;
  dix_keywords* keywords = nullptr;
  std::vector<double> pinyin_times;
  std::vector<double> keyword_times;
  long pinyin_growth = 0;
  long keyword_growth = 0;
  for (int round = 0; round < rounds; ++round) {
    dix_pinyin_close(pinyin);
    dix_keywords_close(keywords);
    const long before = ResidentBytes();
    pinyin_times.push_back(Seconds([&] {
      if (dix_pinyin_open(cursor, &pinyin) != DIX_OK) Fail(dix_cursor_errmsg(cursor));
    }));
    const long between = ResidentBytes();
    keyword_times.push_back(Seconds([&] {
      if (dix_keywords_open(cursor, DIX_DEFAULT_WORD_LIMIT, &keywords) != DIX_OK) {
        Fail(dix_cursor_errmsg(cursor));
      }
    }));
    if (round == 0) {
      pinyin_growth = between - before;
      keyword_growth = ResidentBytes() - between;
    }
  }
  std::printf("table\tbytes_held\trss_growth_bytes\tmedian_make_ms\tmin_make_ms\titems\n");
  std::printf("pinyin\t%zu\t%ld\t%.1f\t%.1f\t-\n", dix_pinyin_memory(pinyin), pinyin_growth,
              Median(pinyin_times) * 1e3,
              *std::min_element(pinyin_times.begin(), pinyin_times.end()) * 1e3);
  std::printf("keywords\t%zu\t%ld\t%.1f\t%.1f\t%zu\n", dix_keywords_memory(keywords),
              keyword_growth, Median(keyword_times) * 1e3,
              *std::min_element(keyword_times.begin(), keyword_times.end()) * 1e3,
              dix_keywords_count(keywords));

  // Lookups: readings a learner types, and words to suggest for.
  const std::vector<std::string> readings = {"ni hao", "dian nao", "diàn nǎo", "dian4nao3",
                                             "ma",     "shi",      "zhongguo", "xue2sheng"};
  const std::vector<std::string> words = {"compter", "teh",   "colour", "beutiful",
                                          "dgo",     "houes", "watr",   "frend"};
  std::printf("workload\tqueries\tresults\tmedian_s\tqueries_per_s\n");
  const auto run = [&](const char* name, const std::function<size_t()>& one_round, size_t queries) {
    std::vector<double> times;
    size_t results = 0;
    for (int round = 0; round < rounds; ++round) {
      times.push_back(Seconds([&] { results = one_round(); }));
    }
    const double median = Median(times);
    std::printf("%s\t%zu\t%zu\t%.6f\t%.0f\n", name, queries, results, median, queries / median);
  };
  constexpr int kRepeat = 200;
  run(
      "pinyin_lines",
      [&] {
        size_t results = 0;
        dix_line line;
        for (int r = 0; r < kRepeat; ++r) {
          for (const std::string& q : readings) {
            if (dix_find_pinyin(cursor, pinyin, q.data(), q.size(), DIX_EQUAL) != DIX_OK) {
              Fail(dix_cursor_errmsg(cursor));
            }
            while (dix_next(cursor, &line) == DIX_ROW) ++results;
          }
        }
        return results;
      },
      kRepeat * readings.size());
  // Suggestions of `kind` for each word's first `letters` letters (0:
  // all), as a round of lookups.
  const auto suggestions = [&](int kind, size_t letters) {
    return [&, kind, letters] {
      size_t results = 0;
      const char* found[64];
      for (int r = 0; r < kRepeat; ++r) {
        for (const std::string& w : words) {
          size_t count = 0;
          const size_t n = letters == 0 ? w.size() : std::min(letters, w.size());
          dix_suggest(keywords, w.data(), n, kind, found, 64, &count);
          results += count;
        }
      }
      return results;
    };
  };
  run("near_spellings", suggestions(DIX_SUGGEST_NEAR, 0), kRepeat * words.size());
  run("prefix_words", suggestions(DIX_SUGGEST_PREFIX, 3), kRepeat * words.size());
  dix_pinyin_close(pinyin);
  dix_keywords_close(keywords);
  dix_cursor_close(cursor);
  dix_close(reader);
  return 0;
}
