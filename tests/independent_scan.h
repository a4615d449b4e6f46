// What the lookups should find, worked out here by reading the dictionary
// line by line with the rules written out afresh: the reference the
// reader library's results are compared with.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dix::test {

struct ScannedLine {
  uint32_t offset;
  std::string_view text;  ///< through its line feed, if it has one
  int number;             ///< 1 for the first line
};

inline std::vector<ScannedLine> ScanLines(const std::string& dictionary) {
  std::vector<ScannedLine> lines;
  size_t at = 0;
  int number = 0;
  while (at < dictionary.size()) {
    size_t lf = dictionary.find('\n', at);
    size_t end = lf == std::string::npos ? dictionary.size() : lf + 1;
    lines.push_back(
        {static_cast<uint32_t>(at), std::string_view(dictionary).substr(at, end - at), ++number});
    at = end;
  }
  return lines;
}

/// Whether a builder reading at most `piece` bytes takes the first read of
/// `line` for a line: it ends on a line feed or fills the read.
inline bool Taken(std::string_view line, size_t piece) {
  return line.size() >= piece || (!line.empty() && line.back() == '\n');
}

/// The keywords of an entry line as the forward builder indexes them, with
/// `limit` words at most per sense.
inline std::set<std::string> KeywordsOf(std::string_view line, int limit) {
  static const std::set<std::string> stop = {
      "in",  "on",  "of",  "at",  "by",  "it",   "be",   "is",   "am",   "up",  "go",  "off",
      "not", "out", "all", "old", "to",  "make", "down", "take", "abbr", "adv", "and", "col",
      "etc", "for", "giv", "hon", "one", "pol",  "qqq",  "sur",  "the",  "with"};
  std::string text(line.substr(0, 1023));
  text = text.substr(0, text.find('\0'));
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  std::set<std::string> words;
  size_t bracket = text.find(']', 1);
  if (bracket == std::string::npos) return words;
  size_t at = bracket + 1;
  while (at < text.size()) {
    if (text[at] == '/') ++at;
    size_t end = text.find_first_of("/\n", at);
    if (end == std::string::npos) break;  // not closed: not indexed
    std::vector<std::string> runs;
    std::string run;
    for (size_t i = at; i <= end; ++i) {
      char c = text[i];
      if (c >= 'a' && c <= 'z') {
        run += c;
      } else if (!run.empty()) {
        runs.push_back(run);
        run.clear();
      }
    }
    if (static_cast<int>(runs.size()) <= limit) {
      for (const std::string& w : runs) {
        if (w.size() >= 2 && (runs.size() == 1 || !stop.count(w))) words.insert(w);
      }
    }
    if (text[end] == '\n') break;
    at = end;
  }
  return words;
}

/// The lines that hold every one of `words` as a keyword, in order: in one
/// of the reads the forward builder makes of them (a line longer than a
/// read is read in pieces, each an entry line of its own).
inline std::vector<uint32_t> LinesWithWords(const std::string& dictionary,
                                            const std::vector<std::string>& words, int limit) {
  std::vector<uint32_t> found;
  for (const ScannedLine& line : ScanLines(dictionary)) {
    for (size_t at = 0; at < line.text.size(); at += 1023) {
      std::string_view read = line.text.substr(at, 1023);
      if (static_cast<unsigned char>(read[0]) <= 0xA0 || !Taken(read, 1023)) continue;
      std::set<std::string> keywords = KeywordsOf(read, limit);
      bool all = !words.empty();
      for (const std::string& w : words) all = all && keywords.count(w) > 0;
      if (all) {
        found.push_back(line.offset);
        break;
      }
    }
  }
  return found;
}

/// The headword of a line: the bytes before its first space, tab, "[",
/// "/", carriage return or line feed, GB2312 characters whole.
inline std::string_view HeadwordOf(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && std::string_view(" \t[/\r\n").find(line[i]) == std::string_view::npos) {
    i += static_cast<unsigned char>(line[i]) >= 0xA1 ? 2 : 1;
  }
  return line.substr(0, std::min(i, line.size()));
}

/// The entry lines whose headword equals `word` (group 1), begins with it
/// and is longer (2), or holds it further on at a character's start (4),
/// group by group, each in dictionary order.
inline std::vector<std::pair<uint32_t, int>> LinesWithHanzi(const std::string& dictionary,
                                                            std::string_view word) {
  std::vector<std::pair<uint32_t, int>> groups[3];
  int reads = 0;
  for (const ScannedLine& line : ScanLines(dictionary)) {
    // The reverse builder's first two reads are the header.
    reads += static_cast<int>((line.text.size() + 2046) / 2047);
    if (reads - static_cast<int>((line.text.size() + 2046) / 2047) < 2) continue;
    if (static_cast<unsigned char>(line.text[0]) < 0xB0 || !Taken(line.text, 2047)) continue;
    std::string_view head = HeadwordOf(line.text.substr(0, 2047));
    int group = 0;
    if (head == word) {
      group = 1;
    } else if (head.substr(0, word.size()) == word) {
      group = 2;
    } else {
      for (size_t i = 0; i < head.size();) {
        i += static_cast<unsigned char>(head[i]) >= 0xA1 ? 2 : 1;
        if (i < head.size() && head.substr(i, word.size()) == word) {
          group = 4;
          break;
        }
      }
    }
    if (group) groups[group == 4 ? 2 : group - 1].push_back({line.offset, group});
  }
  std::vector<std::pair<uint32_t, int>> all;
  for (auto& g : groups) all.insert(all.end(), g.begin(), g.end());
  return all;
}

/// Every word of one to three characters of every headword of `dictionary`,
/// and `extra`.
inline std::set<std::string> HanziQueries(const std::string& dictionary,
                                          const std::vector<std::string>& extra) {
  std::set<std::string> queries(extra.begin(), extra.end());
  for (const ScannedLine& line : ScanLines(dictionary)) {
    std::string_view head = HeadwordOf(line.text);
    for (size_t i = 0; i + 2 <= head.size(); i += 2) {
      for (size_t n = 2; n <= 6 && i + n <= head.size(); n += 2) {
        std::string q(head.substr(i, n));
        bool hanzi = true;
        for (size_t k = 0; k < q.size(); k += 2) {
          hanzi = hanzi && static_cast<unsigned char>(q[k]) >= 0xB0 &&
                  static_cast<unsigned char>(q[k]) <= 0xF7 &&
                  static_cast<unsigned char>(q[k + 1]) >= 0xA1;
        }
        if (hanzi) queries.insert(q);
      }
    }
  }
  return queries;
}

}  // namespace dix::test
