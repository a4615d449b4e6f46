// What an English answer costs in the reader, part by part, in process:
// lookups of the words of WORDS (one a line) by a reader that holds the
// dictionary and its keyword table in memory, as LOOKIXD's readers do, with
// every line read; the ranking's facts of the lines they find, with the
// compounds counted and with them kept (as such a reader does); and what
// showing a line takes, on every line of the dictionary: its parts split,
// GB2312 to UTF-8, the reading in tone marks, the line's brackets in tone
// marks. Prints one tab-separated row per part, median of the rounds:
//   name items ns_per_item
//
// Usage: answer_parts_bench dictionary forward-index words [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory_file.h"
#include "reader/dixread.h"
#include "reader/dixread_files.h"
#include "reader/entry_fields.h"
#include "reader/text_conversion.h"
#include "reader/tone_marks.h"
#include "reader/word_rank.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "answer_parts_bench: %s\n", what.c_str());
  std::exit(1);
}

std::string ReadWhole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(std::string("cannot read ") + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

volatile size_t sink;

/// Times `pass` (which handles `items` items) `rounds` times; prints the
/// median per item.
void Measure(const char* name, size_t items, int rounds, const std::function<size_t()>& pass) {
  sink = sink + pass();  // warm-up
  std::vector<double> seconds;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    sink = sink + pass();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("%s\t%zu\t%.1f\n", name, items, seconds[seconds.size() / 2] * 1e9 / items);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: answer_parts_bench dictionary forward-index words [rounds]\n");
    return 2;
  }
  const int rounds = argc == 5 ? std::max(1, std::atoi(argv[4])) : 11;
  auto bytes = std::make_shared<const std::string>(ReadWhole(argv[1]));
  auto index = std::make_shared<const std::string>(ReadWhole(argv[2]));
  std::vector<std::string> words;
  {
    std::ifstream in(argv[3]);
    for (std::string word; std::getline(in, word);) {
      if (!word.empty()) words.push_back(word);
    }
  }
  if (words.empty()) Fail("no words");

  dix_reader* reader = nullptr;
  int code = dix::reader::OpenHandle({dix::ReadableBytes(bytes), argv[1]},
                                     dix::reader::NamedFile{dix::ReadableBytes(index), argv[2]},
                                     std::nullopt, &reader, *bytes);
  if (code == DIX_OK) code = dix::reader::MakeKeywordTable(reader, DIX_DEFAULT_WORD_LIMIT);
  dix_cursor* cursor = nullptr;
  if (code == DIX_OK) code = dix_cursor_open(reader, &cursor);
  if (code != DIX_OK) Fail(reader ? dix_errmsg(reader) : "no memory");

  // The lines each word finds, for the ranking's part.
  struct Found {
    size_t word;
    uint32_t offset;
  };
  std::vector<Found> found;
  auto lookups = [&](bool keep) {
    size_t rows = 0;
    for (size_t i = 0; i < words.size(); ++i) {
      if (dix_find_words(cursor, words[i].data(), words[i].size(), DIX_DEFAULT_WORD_LIMIT,
                         DIX_RANKED) != DIX_OK) {
        Fail(std::string("lookup: ") + dix_cursor_errmsg(cursor));
      }
      dix_line line;
      while (dix_next(cursor, &line) == DIX_ROW) {
        ++rows;
        if (keep) found.push_back({i, static_cast<uint32_t>(line.offset)});
      }
    }
    return rows;
  };
  lookups(true);
  Measure("lookup-ranked-in-memory", words.size(), rounds, [&] { return lookups(false); });
  Measure("rank-facts-of-a-found-line", found.size(), rounds, [&] {
    size_t total = 0;
    for (const Found& f : found) {
      const std::string_view word = words[f.word];
      const std::string_view text =
          std::string_view(*bytes).substr(f.offset, dix::reader::kCompoundBytes);
      total += dix::reader::RankFactsOf(text, std::span(&word, 1), std::span(&word, 1)).senses;
    }
    return total;
  });
  // The same with each line's compounds counted before, as a reader that
  // holds the dictionary keeps them.
  std::vector<dix::reader::CompoundCount> compounds;
  for (const Found& f : found) {
    compounds.push_back(dix::reader::CompoundsOf(
        std::string_view(*bytes).substr(f.offset, dix::reader::kCompoundBytes)));
  }
  Measure("rank-facts-compounds-kept", found.size(), rounds, [&] {
    size_t total = 0;
    for (size_t i = 0; i < found.size(); ++i) {
      const std::string_view word = words[found[i].word];
      const std::string_view text =
          std::string_view(*bytes).substr(found[i].offset, dix::reader::kCompoundBytes);
      total += dix::reader::RankFactsOf(text, std::span(&word, 1), std::span(&word, 1), false,
                                        &compounds[i])
                   .senses;
    }
    return total;
  });

  std::vector<std::string_view> lines;
  for (size_t at = 0; at < bytes->size();) {
    size_t end = bytes->find('\n', at);
    if (end == std::string::npos) end = bytes->size();
    lines.push_back(std::string_view(*bytes).substr(at, end - at));
    at = end + 1;
  }
  std::vector<std::string> utf8;
  for (std::string_view line : lines) utf8.push_back(dix::reader::Gb2312ToUtf8(line));
  Measure("split-entry", lines.size(), rounds, [&] {
    size_t total = 0;
    for (std::string_view line : lines) total += dix::reader::SplitEntry(line).senses.size();
    return total;
  });
  Measure("gb2312-to-utf8", lines.size(), rounds, [&] {
    size_t total = 0;
    for (std::string_view line : lines) total += dix::reader::Gb2312ToUtf8(line).size();
    return total;
  });
  std::vector<std::string> readings;
  for (std::string_view line : lines) {
    readings.push_back(dix::reader::Gb2312ToUtf8(dix::reader::SplitEntry(line).reading));
  }
  Measure("tone-marks-of-a-reading", readings.size(), rounds, [&] {
    size_t total = 0;
    for (const std::string& reading : readings) total += dix::reader::ToneMarks(reading).size();
    return total;
  });
  Measure("bracketed-tone-marks-of-a-line", utf8.size(), rounds, [&] {
    size_t total = 0;
    for (const std::string& line : utf8) total += dix::reader::BracketedToneMarks(line).size();
    return total;
  });
  dix_cursor_close(cursor);
  dix_close(reader);
  return 0;
}
