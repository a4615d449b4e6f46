// In-process lookups from many threads, each with its own cursor, every
// line found converted to UTF-8: what a multi-threaded program that links
// the reader library gets. Prints, for 1 thread and then for THREADS:
//   threads=N lookups=N seconds=S per_second=Q
// and the ratio of the two rates.
//   utf8_threads DICTIONARY FORWARD WORDS [THREADS [SECONDS]]
// WORDS is a file of one English query word per line. Every thread's
// answers are checked against the first thread's; a difference fails.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dixread.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "utf8_threads: %s\n", message.c_str());
  std::exit(1);
}

/// Looks `word` up and converts every line; returns the bytes of UTF-8.
size_t LookUp(dix_cursor* cursor, const std::string& word, std::vector<char>& out) {
  if (dix_find_words(cursor, word.data(), word.size(), 32, DIX_RANKED) != DIX_OK) return 0;
  size_t total = 0;
  dix_line line;
  int code;
  while ((code = dix_next(cursor, &line)) == DIX_ROW) {
    if (out.size() < line.available * 2 + 1) out.resize(line.available * 2 + 1);
    size_t written = 0;
    if (dix_to_utf8(line.bytes, line.available, out.data(), out.size(), &written) != DIX_OK) {
      Fail("dix_to_utf8 failed");
    }
    total += written;
  }
  if (code != DIX_DONE) Fail("lookup failed: " + word);
  return total;
}

struct Run {
  long lookups = 0;
  double seconds = 0;
};

Run Measure(dix_reader* reader, const std::vector<std::string>& words,
            const std::vector<size_t>& expected, int threads, double seconds) {
  std::atomic<long> lookups{0};
  std::atomic<bool> wrong{false};
  std::vector<std::thread> pool;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      dix_cursor* cursor = nullptr;
      if (dix_cursor_open(reader, &cursor) != DIX_OK) Fail("no cursor");
      std::vector<char> out;
      long done = 0;
      for (size_t i = static_cast<size_t>(t) * 7; Clock::now() < end; ++i) {
        const size_t w = i % words.size();
        if (LookUp(cursor, words[w], out) != expected[w]) wrong = true;
        ++done;
      }
      lookups += done;
      dix_cursor_close(cursor);
    });
  }
  for (std::thread& thread : pool) thread.join();
  if (wrong) Fail("a thread's answer differs from the first");
  return {lookups.load(), std::chrono::duration<double>(Clock::now() - start).count()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) Fail("usage: utf8_threads DICTIONARY FORWARD WORDS [THREADS [SECONDS]]");
  const int threads = argc > 4 ? std::atoi(argv[4]) : 8;
  const double seconds = argc > 5 ? std::atof(argv[5]) : 5;
  if (threads < 1 || threads > 256 || seconds <= 0 || seconds > 60) Fail("bad arguments");
  dix_reader* reader = nullptr;
  if (dix_open(argv[1], argv[2], nullptr, &reader) != DIX_OK) {
    Fail(std::string("cannot open: ") + (reader ? dix_errmsg(reader) : "?"));
  }
  std::vector<std::string> words;
  std::ifstream in(argv[3]);
  for (std::string word; std::getline(in, word);) {
    if (!word.empty()) words.push_back(word);
  }
  if (words.empty()) Fail("no words");
  std::vector<size_t> expected;
  {
    dix_cursor* cursor = nullptr;
    if (dix_cursor_open(reader, &cursor) != DIX_OK) Fail("no cursor");
    std::vector<char> out;
    for (const std::string& word : words) expected.push_back(LookUp(cursor, word, out));
    dix_cursor_close(cursor);
  }
  const Run one = Measure(reader, words, expected, 1, seconds);
  const Run many = Measure(reader, words, expected, threads, seconds);
  for (const auto& [n, run] : {std::pair{1, one}, std::pair{threads, many}}) {
    std::printf("threads=%d lookups=%ld seconds=%.2f per_second=%.0f\n", n, run.lookups,
                run.seconds, run.lookups / run.seconds);
  }
  std::printf("ratio=%.2f\n", (many.lookups / many.seconds) / (one.lookups / one.seconds));
  dix_close(reader);
  return 0;
}
