// libdixread on arbitrary index and dictionary bytes, through its C API:
// every call returns one of its codes, no read goes outside a file or a
// buffer (the sanitizers see to that), and every line handed out is the
// dictionary's own bytes at its offset, each line once, in the promised
// order.
//
// Input: a byte of flags (bit 0 the reverse index, else the forward one;
// bit 1 DIX_RANKED; bits 2-4 the groups of a hanzi lookup; bit 5 the tables
// in memory too: the query looked up as pinyin, and suggested for, with the
// groups and kinds of bits 6-7), the word limit
// (two bytes), the query ended by a NUL, three bytes of dictionary length,
// the dictionary, then the index. The files are handed over as memory file
// descriptors.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "dixread.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/oracle.h"
#include "index_format/lower_case.h"

namespace {

using dix::fuzz::Require;

// A memory file that holds `bytes`, reused from input to input.
int MemoryFile(int& fd, const std::string& bytes) {
  if (fd < 0) fd = memfd_create("dixread-fuzz", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0 ||
      pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    dix::fuzz::Violated("no memory file for the input");
  }
  return fd;
}

bool IsError(int code) {
  return code >= DIX_EMISUSE && code <= DIX_ECONVERT;
}

// How the lines of a lookup are ordered.
enum class Order {
  kOffsets,  // in dictionary order
  kGroups,   // group by group, each in dictionary order
  kRanked,   // by rank, which is not checked here
};

// Every line of the lookup just started on `cursor`: the dictionary's bytes
// at its offset, none twice, in `order`.
void RequireLines(dix_cursor* cursor, const std::string& dictionary, Order order) {
  std::set<uint32_t> seen;
  int group = -1;
  int64_t previous = -1;
  dix_line line;
  int code;
  while ((code = dix_next(cursor, &line)) == DIX_ROW) {
    Require(line.offset < dictionary.size() && line.length <= dictionary.size() - line.offset,
            "a line outside the dictionary");
    Require(line.available == std::min<uint32_t>(line.length, DIX_LINE_BYTES),
            "a line with the wrong count of bytes at hand");
    Require(dictionary.compare(line.offset, line.available, line.bytes, line.available) == 0,
            "a line whose bytes are not the dictionary's");
    Require(seen.insert(line.offset).second, "a line handed out twice");
    if (order == Order::kGroups) {
      Require(line.group >= group, "groups out of order");
      if (line.group != group) previous = -1;
      group = line.group;
    }
    if (order != Order::kRanked) {
      Require(line.offset > previous, "lines out of dictionary order");
      previous = line.offset;
    }
  }
  Require(code == DIX_DONE || code == DIX_EIO || code == DIX_EDAMAGED,
          "a lookup that ends with another code", dix_cursor_errmsg(cursor));
  Require(dix_next(cursor, &line) == code, "a lookup that goes on after its end");
}

// The pinyin table and the keyword set of the dictionary, asked for
// `query`: every call gives one of its codes, every line is the
// dictionary's, and a normalized query normalizes to itself.
void RequireTables(dix_cursor* cursor, const std::string& dictionary, const std::string& query,
                   int choice) {
  char normal[1024];
  size_t written = 0;
  const int normalized =
      dix_pinyin_normalize(query.data(), query.size(), normal, sizeof normal, &written);
  Require(normalized == DIX_OK || normalized == DIX_EQUERY || normalized == DIX_ECONVERT,
          "a normalization with a stray code");
  if (normalized == DIX_OK) {
    char again[1024];
    size_t again_written = 0;
    Require(dix_pinyin_normalize(normal, written, again, sizeof again, &again_written) == DIX_OK &&
                std::string(normal, written) == std::string(again, again_written),
            "a normalized query that does not normalize to itself");
  }
  char marked[2048];
  const int marks = dix_pinyin_marks(query.data(), query.size(), marked, sizeof marked, &written);
  Require(marks == DIX_OK || marks == DIX_ECONVERT, "tone marks with a stray code");

  dix_pinyin* table = nullptr;
  const int made = dix_pinyin_open(cursor, &table);
  Require(made == DIX_OK || made == DIX_EIO || made == DIX_ENOMEM, "a table with a stray code");
  if (made == DIX_OK) {
    const int groups = choice == 0 ? DIX_EQUAL | DIX_PREFIX : choice;
    const int found = dix_find_pinyin(cursor, table, query.data(), query.size(), groups & 3);
    if (found == DIX_OK) {
      RequireLines(cursor, dictionary, Order::kRanked);
    } else {
      Require(found == DIX_EQUERY || found == DIX_EMISUSE || found == DIX_EIO,
              "a pinyin lookup with a stray code", dix_cursor_errmsg(cursor));
    }
    dix_pinyin_close(table);
  }
  dix_keywords* set = nullptr;
  const int set_made = dix_keywords_open(cursor, DIX_DEFAULT_WORD_LIMIT, &set);
  Require(set_made == DIX_OK || set_made == DIX_EIO || set_made == DIX_ENOMEM,
          "a keyword set with a stray code");
  if (set_made == DIX_OK) {
    const char* words[8];
    size_t count = 0;
    const int suggested =
        dix_suggest(set, query.data(), query.size(), choice % 3, words, 8, &count);
    Require(suggested == DIX_OK || suggested == DIX_EQUERY, "a suggestion with a stray code");
    // A keyword is a run of letters of the dictionary, lower-cased.
    std::string lower = dictionary;
    for (char& c : lower) c = dix::LowerAscii(c);
    for (size_t i = 0; i < std::min<size_t>(count, 8); ++i) {
      const std::string word = words[i];
      Require(
          !word.empty() &&
              std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
              lower.find(word) != std::string::npos,
          "a suggestion that is no word of the dictionary", word.c_str());
    }
    dix_keywords_close(set);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int dictionary_fd = -1;
  static int index_fd = -1;
  dix::fuzz::FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  const int word_limit = static_cast<int>(input.Little(2));
  const std::string query = input.Text(DIX_MAX_HANZI * 2 + 2);
  const std::string dictionary = input.Bytes(input.Little(3));
  const std::string index = input.Rest();
  const bool reverse = (flags & 1) != 0;

  const int dictionary_file = MemoryFile(dictionary_fd, dictionary);
  const int index_file = MemoryFile(index_fd, index);
  dix_reader* reader = nullptr;
  const int opened =
      dix_open_fds(dictionary_file, reverse ? -1 : index_file, reverse ? index_file : -1, &reader);
  Require(reader != nullptr, "an open that leaves no reader");
  if (opened != DIX_OK) {
    Require(IsError(opened) && opened == dix_errcode(reader), "an open with a stray code");
    Require(dix_errmsg(reader) != nullptr && *dix_errmsg(reader) != '\0',
            "a failed open without a message");
    dix_close(reader);
    return 0;
  }
  Require(dix_dictionary_size(reader) == dictionary.size(), "the dictionary's size misread");
  Require(dix_has_index(reader, reverse ? DIX_REVERSE : DIX_FORWARD) &&
              !dix_has_index(reader, reverse ? DIX_FORWARD : DIX_REVERSE),
          "the reader has other indexes than it was given");

  dix_cursor* cursor = nullptr;
  Require(dix_cursor_open(reader, &cursor) == DIX_OK, "no cursor");
  int found;
  if (reverse) {
    found = dix_find_hanzi(cursor, query.data(), query.size(), (flags >> 2) & DIX_ALL);
  } else {
    found = dix_find_words(cursor, query.data(), query.size(), word_limit, (flags >> 1) & 1);
  }
  if (found == DIX_OK) {
    RequireLines(cursor, dictionary,
                 reverse            ? Order::kGroups
                 : (flags & 2) == 0 ? Order::kOffsets
                                    : Order::kRanked);
  } else {
    Require(IsError(found), "a lookup with a stray code");
    Require(*dix_cursor_errmsg(cursor) != '\0', "a failed lookup without a message");
  }
  if (flags & 0x20) RequireTables(cursor, dictionary, query, flags >> 6);
  char first[64];
  char second[64];
  const int header = dix_header(cursor, first, second, sizeof first);
  Require(header == DIX_OK || header == DIX_EIO, "the header with a stray code");
  dix_cursor_close(cursor);
  dix_close(reader);
  return 0;
}
