/*
 * Turns a word-count list into the binary file that ranks a dictionary's entry lines. The list is
 * first reduced to one count per GB2312 word. A walk over the dictionary then collects the entry
 * lines and settles which common line of a headword is its main one; classes are given only after
 * that walk, since a later line can still change the answer. The records follow a bucket
 * directory, and the header is filled last because it holds the body's checksum.
 */
#include "lookix/frequency_file.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "base/format.h"
#include "base/iconv_converter.h"
#include "index_format/entry_lines.h"
#include "index_format/frequency_layout.h"
#include "index_format/lookup_headword.h"
#include "lookix/lookix_error.h"
#include "lookix/lookix_messages.h"

namespace dix::lookix {
namespace {

/// A name's share of its headword's class: a quarter of the count is two
/// doublings, 12 classes each.
constexpr int kNameClasses = 24;
/// Another reading's: a sixteenth (的 di4 beside de5, 和 huo4 beside he2).
constexpr int kOtherReadingClasses = 48;

// The headword is a view into the dictionary, which must outlive the line. senses is the number of
// slashes, fit for comparing lines but not a count of senses.
struct Line {
  uint32_t offset;
  std::string_view headword;
  bool name;
  uint32_t senses;
};

}  // namespace

long CountEntryLines(std::string_view dictionary) {
  long lines = 0;
  ForEachEntryLine(dictionary, [&](uint32_t, std::string_view) { ++lines; });
  return lines;
}

std::string MakeFrequencyFile(std::string_view dictionary, std::string_view list, int word_limit,
                              FrequencyCounts& counts) {
  IconvConverter to_gb2312("GB2312", "UTF-8");
  if (!to_gb2312.ok()) StopWith(kStatusTrouble, msg::kNoConversion);
  std::unordered_map<std::string, uint64_t> count_of;
  long number = 0;
  std::string word;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find('\n', at);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view line = list.substr(at, end - at);
    at = end + 1;
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const size_t space = line.find(' ');
    // Without a space in the line, space + 1 wraps to 0 and this result goes unused: digits is
    // empty then and the line is refused below.
    const size_t digits_end = line.find_first_of(" \t\r", space + 1);
    const std::string_view digits = space == std::string_view::npos
                                        ? std::string_view()
                                        : line.substr(space + 1, digits_end - space - 1);
    // Twelve digits at most keep the sum below within 64 bits. A second space before the number
    // leaves digits empty, so such a line ends the command too.
    if (space == 0 || digits.empty() || digits.size() > 12 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      StopWith(kStatusTrouble, Format(msg::kBadFrequencyLine, number));
    }
    ++counts.listed;
    word.clear();
    if (!to_gb2312.Append(line.substr(0, space), word)) {
      ++counts.unencoded;
      continue;
    }
    uint64_t count = 0;
    for (char c : digits) count = count * 10 + static_cast<uint64_t>(c - '0');
    if (count == 0) continue;
    uint64_t& kept = count_of[word];
    // Words listed twice, or two that convert to the same GB2312 bytes, keep the larger count.
    kept = std::max(kept, count);
  }

  // The entry lines, and which headwords have a line of a common word.
  std::vector<Line> lines;
  std::unordered_map<uint32_t, size_t> line_index_of;
  std::unordered_map<std::string_view, bool> has_common;
  // The main reading of each headword: its common line of most senses.
  std::unordered_map<std::string_view, uint32_t> main_line;
  ForEachEntryLine(dictionary, [&](uint32_t offset, std::string_view line) {
    ++counts.lines;
    const std::string_view headword = LookupHeadword(line);
    const size_t bracket = line.find('[', headword.size());
    const bool name = bracket != std::string_view::npos && bracket + 1 < line.size() &&
                      line[bracket + 1] >= 'A' && line[bracket + 1] <= 'Z';
    const auto senses = static_cast<uint32_t>(std::count(line.begin(), line.end(), '/'));
    lines.push_back({offset, headword, name, senses});
    if (!name) {
      has_common[headword] = true;
      auto [it, fresh] = main_line.try_emplace(headword, offset);
      // Strictly more, so that among lines with equally many slashes the first stays the main one.
      if (!fresh && senses > lines[line_index_of.at(it->second)].senses) it->second = offset;
    }
    line_index_of[offset] = lines.size() - 1;
  });

  const auto size = static_cast<uint32_t>(dictionary.size());
  FrequencyHeader header;
  header.word_limit = static_cast<uint16_t>(word_limit);
  header.dictionary_size = size;
  header.dictionary_checksum = Checksum(dictionary);
  header.buckets = FrequencyBuckets(size);
  std::string body(4 * (size_t{header.buckets} + 1), '\0');
  std::vector<uint32_t> directory(header.buckets + 1, 0);
  std::string key;
  for (const Line& line : lines) {
    key.assign(line.headword);
    const auto found = count_of.find(key);
    if (found == count_of.end()) continue;
    int value = FrequencyClass(found->second);
    // A name whose headword has no common line keeps the full class. From a class of 60, a name
    // beside a common line gets 36 and another reading 12; from 20 both would fall below zero and
    // get 1.
    if (line.name && has_common.count(line.headword) != 0) {
      value = std::max(1, value - kNameClasses);
    } else if (!line.name && main_line.at(line.headword) != line.offset) {
      value = std::max(1, value - kOtherReadingClasses);
    }
    const uint8_t record[kFrequencyRecordBytes] = {
        static_cast<uint8_t>(line.offset), static_cast<uint8_t>(line.offset >> 8),
        static_cast<uint8_t>(value), HeadwordCheck(line.headword)};
    body.append(reinterpret_cast<const char*>(record), sizeof record);
    // Counted one place up, so that the running sum turns counts into starts: buckets of 2, 0 and
    // 3 records give 0, 2, 2, 5, and bucket b runs from directory[b] to directory[b + 1]. This
    // needs the records in offset order, as the walk yields them.
    ++directory[(line.offset >> kFrequencyBucketShift) + 1];
    ++header.records;
  }
  for (uint32_t b = 0; b < header.buckets; ++b) directory[b + 1] += directory[b];
  for (uint32_t b = 0; b <= header.buckets; ++b) {
    Put32(reinterpret_cast<uint8_t*>(body.data()) + 4 * size_t{b}, directory[b]);
  }
  // Taken only now that the directory has replaced the zeros held for it at the front of the body.
  header.body_checksum = Checksum(body);
  counts.records = header.records;
  std::string file(kFrequencyHeaderBytes, '\0');
  PutFrequencyHeader(reinterpret_cast<uint8_t*>(file.data()), header);
  return file + body;
}

}  // namespace dix::lookix
