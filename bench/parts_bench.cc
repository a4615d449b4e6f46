// Where a builder run's time goes: each stage of a run timed on its own,
// in-process, on the same dictionary.
//
//   parts_bench DICTIONARY [REPEATS]
//
// Prints one line per stage: "NAME median_ms min_ms max_ms". Temporary files
// go to the working directory and are removed again.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/file_system.h"
#include "base/format.h"
#include "base/line_reader.h"
#include "base/messages.h"
#include "base/output_file.h"
#include "builder/block_allocator.h"
#include "builder/builder_values.h"
#include "builder/dictionary.h"
#include "builder/final_index.h"
#include "builder/offset_table.h"
#include "builder/posting_store.h"
#include "builder/temporary_files.h"
#include "hanzix/hanzix_run.h"
#include "index_format/entry_lines.h"
#include "index_format/headword_scan.h"
#include "index_format/keywords.h"
#include "wordix/wordix_run.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Line {
  std::string text;
  int32_t offset;
};

struct Pair {
  std::string text;
  int32_t offset;
  int key;
};

int null_fd = -1;

std::vector<Line> ReadAll(const char* path, int buffer) {
  auto file = dix::RealFileSystem().OpenForReading(path);
  if (!file) {
    std::fprintf(stderr, "parts_bench: can't open %s\n", path);
    std::exit(1);
  }
  dix::LineReader reader(*file);
  std::vector<char> line(static_cast<size_t>(buffer));
  std::vector<Line> lines;
  for (;;) {
    auto offset = static_cast<int32_t>(reader.position());
    int n = reader.ReadLine(line.data(), buffer);
    if (reader.eof() || reader.error()) break;
    lines.push_back({std::string(line.data(), static_cast<size_t>(n)), offset});
  }
  return lines;
}

// The forward builder's pairs, from its own extraction and hash.
std::vector<Pair> ForwardPairs(const std::vector<Line>& lines) {
  std::vector<Pair> pairs;
  dix::KeywordList keywords;
  for (const Line& line : lines) {
    const std::string& text = line.text;
    if (!dix::IsForwardEntry(static_cast<uint8_t>(text[0]))) continue;
    keywords.Extract(text.c_str(), static_cast<int>(text.size()), dix::kDefaultWordLimit);
    for (const dix::Keyword& k : keywords) {
      pairs.push_back({std::string(k.word), line.offset, k.key});
    }
  }
  return pairs;
}

// The reverse builder's pairs: every hanzi after the first of a headword
// (from the third read on), up to "[", "/" or the line feed.
std::vector<Pair> ReversePairs(const std::vector<Line>& lines) {
  std::vector<Pair> pairs;
  for (size_t i = dix::kHeaderReads; i < lines.size(); ++i) {
    const std::string& text = lines[i].text;
    if (!dix::IsReverseEntry(static_cast<uint8_t>(text[0]))) continue;
    dix::ForEachLaterHanzi(text.c_str(), [&](int q, int slot) {
      pairs.push_back({text.substr(static_cast<size_t>(q), 2), lines[i].offset, slot});
    });
  }
  return pairs;
}

// Copies `line` with its NUL into `text`, lower-casing ASCII capitals one byte
// at a time (a plain reference, not the run's own eight-byte loop); returns
// its length.
int LowerCopy(char* text, const std::string& line) {
  std::memcpy(text, line.c_str(), line.size() + 1);
  for (size_t i = 0; i < line.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    text[i] = static_cast<char>(c | (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
  }
  return static_cast<int>(line.size());
}

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A stage's body returns the milliseconds of the part it times.
struct Stage {
  std::string name;
  std::function<double()> body;
};

// A body timed as a whole.
std::function<double()> Whole(std::function<void()> f) {
  return [f] {
    auto start = Clock::now();
    f();
    return Since(start);
  };
}

void Time(const Stage& stage, int repeats) {
  std::vector<double> ms;
  for (int r = 0; r < repeats; ++r) ms.push_back(stage.body());
  std::sort(ms.begin(), ms.end());
  std::printf("%s %.2f %.2f %.2f\n", stage.name.c_str(), ms[ms.size() / 2], ms.front(), ms.back());
  std::fflush(stdout);
}

// Offers every pair to a fresh store that may spill to temporary files, as
// a run's store does; returns the store's temporary file count.
int Store(const dix::BuilderValues& values, const std::vector<Pair>& pairs) {
  dix::PoolAllocator heap;
  dix::Console console(null_fd);
  dix::OffsetTable table(values.table_entries());
  dix::PostingStore store(values, heap, console);
  dix::TemporaryFiles temporaries(values, dix::RealFileSystem(), console, table, false);
  store.set_spill_target(&temporaries);
  for (const Pair& p : pairs) store.Offer(p.text, p.offset, p.key);
  int files = temporaries.count();
  temporaries.RemoveAll();
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: parts_bench DICTIONARY [REPEATS]\n");
    return 2;
  }
  const char* path = argv[1];
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
  null_fd = ::open("/dev/null", O_WRONLY);

  const std::vector<Line> forward_lines = ReadAll(path, dix::kForwardBuilder.line_buffer);
  const std::vector<Line> reverse_lines = ReadAll(path, dix::kReverseBuilder.line_buffer);
  const std::vector<Pair> forward_pairs = ForwardPairs(forward_lines);
  const std::vector<Pair> reverse_pairs = ReversePairs(reverse_lines);
  std::printf("lines %zu postings-offered %zu %zu\n", forward_lines.size(), forward_pairs.size(),
              reverse_pairs.size());

  std::vector<Stage> stages;
  stages.push_back({"wordix-in-process", Whole([&] {
                      dix::PoolAllocator heap;
                      dix::Console console(null_fd);
                      const char* args[] = {"WORDIX", path, "parts.idx"};
                      dix::RunWordix(3, args, dix::RealFileSystem(), heap, console);
                    })});
  stages.push_back({"hanzix-in-process", Whole([&] {
                      dix::PoolAllocator heap;
                      dix::Console console(null_fd);
                      const char* args[] = {"HANZIX", path, "parts.idx"};
                      dix::RunHanzix(3, args, dix::RealFileSystem(), heap, console);
                    })});
  stages.push_back({"read-lines", Whole([&] {
                      auto file = dix::RealFileSystem().OpenForReading(path);
                      dix::LineReader reader(*file);
                      char line[1024];
                      long total = 0;
                      for (;;) {
                        total += reader.ReadLine(line, sizeof line);
                        if (reader.eof()) break;
                      }
                      if (total < 0) std::abort();
                    })});
  stages.push_back({"progress-lines", Whole([&] {
                      // The way the scan prints it.
                      dix::Console console(null_fd);
                      dix::CountingFormat progress(dix::msg::kProgress);
                      int32_t entries = 0;
                      for (size_t i = 0; i < forward_lines.size(); ++i) {
                        console.Print(progress, entries, static_cast<int32_t>(i));
                        entries += 2;
                      }
                    })});
  stages.push_back({"wordix-lowercase-extract-hash", Whole([&] {
                      dix::KeywordList keywords;
                      // A line buffer with room after it, as the scan's.
                      char text[1024 + dix::kLineSlack] = {};
                      long sum = 0;
                      for (const Line& line : forward_lines) {
                        // As the scan hands the line over: a copy, as read.
                        std::memcpy(text, line.text.c_str(), line.text.size() + 1);
                        if (!dix::IsForwardEntry(static_cast<uint8_t>(text[0]))) continue;
                        keywords.Extract(text, static_cast<int>(line.text.size()), 2, sizeof text);
                        for (const dix::Keyword& k : keywords) sum += k.key;
                      }
                      if (sum < 0) std::abort();
                    })});
  std::vector<std::string> lowered;
  for (const Line& line : forward_lines) {
    std::vector<char> text(line.text.size() + 1);
    LowerCopy(text.data(), line.text);
    lowered.emplace_back(text.data(), line.text.size());
    // Room after the line, as in the scan's line buffer.
    lowered.back().reserve(line.text.size() + dix::kLineSlack);
  }
  stages.push_back({"lowercase-bytewise-strlen", Whole([&] {
                      // A plain reference loop: the run's own lower-casing may be faster.
                      char text[1024];
                      long sum = 0;
                      for (const Line& line : forward_lines) {
                        LowerCopy(text, line.text);
                        sum += static_cast<long>(std::strlen(text));
                      }
                      if (sum == 1) std::abort();
                    })});
  stages.push_back({"wordix-keyword-list", Whole([&] {
                      dix::KeywordList keywords;
                      long sum = 0;
                      for (const std::string& text : lowered) {
                        if (!dix::IsForwardEntry(static_cast<uint8_t>(text[0]))) continue;
                        keywords.Extract(text.c_str(), static_cast<int>(text.size()),
                                         dix::kDefaultWordLimit, static_cast<int>(text.capacity()));
                        sum += static_cast<long>(keywords.size());
                      }
                      if (sum < 0) std::abort();
                    })});
  stages.push_back({"wordix-hash-only", Whole([&] {
                      long sum = 0;
                      for (const Pair& p : forward_pairs)
                        sum += dix::WordHash(p.text, dix::kWordKeys);
                      if (sum < 0) std::abort();
                    })});
  stages.push_back(
      {"wordix-store-offers", Whole([&] { Store(dix::kForwardBuilder, forward_pairs); })});
  stages.push_back({"hanzix-headword-scan", Whole([&] {
                      long n = static_cast<long>(ReversePairs(reverse_lines).size());
                      if (n < 0) std::abort();
                    })});
  stages.push_back(
      {"hanzix-store-offers", Whole([&] { Store(dix::kReverseBuilder, reverse_pairs); })});
  stages.push_back({"wordix-direct-write-no-sync", [&]() -> double {
                      dix::PoolAllocator heap;
                      dix::Console console(null_fd);
                      dix::PostingStore store(dix::kForwardBuilder, heap, console);
                      // A full store that has not spilled: offers past what a
                      // list may hold in memory are left out.
                      std::vector<int> offers(dix::kWordKeys);
                      for (const Pair& p : forward_pairs) {
                        if (++offers[static_cast<size_t>(p.key)] >
                            dix::kScratchListBytes / dix::kItemBytes)
                          continue;
                        store.Offer(p.text, p.offset, p.key);
                      }
                      dix::OffsetTable table(dix::kForwardBuilder.table_entries());
                      auto start = Clock::now();
                      std::string buffer;
                      buffer.reserve(dix::OutputFile::kDefaultBuffer);
                      dix::OutputFile out(dix::RealFileSystem().Create("parts.idx"), buffer);
                      dix::FinalIndexWriter writer(dix::kForwardBuilder, out, table);
                      WriteDirect(store, nullptr, writer, console);
                      out.Close(false);
                      return Since(start);
                    }});
  stages.push_back({"index-write-and-fsync", Whole([&] {
                      // A fresh index-sized file made durable, as the
                      // builders do before they rename it into place.
                      std::string bytes(400000, 'x');
                      auto file = dix::RealFileSystem().Create("parts.sync");
                      file->Write(bytes.data(), bytes.size());
                      file->Sync();
                      file->Close();
                    })});
  for (const Stage& stage : stages) Time(stage, repeats);
  ::unlink("parts.idx");
  ::unlink("parts.sync");
  ::close(null_fd);
  return 0;
}
