// Dictionaries and index figures for the benchmark:
//   dict_tool generate OUT ENTRIES      a made-up GB2312 dictionary, shaped like a converted
//                                       CC-CEDICT (for when the real one can't be had)
//   dict_tool sample IN OUT K           the header and every K-th entry line of IN
//   dict_tool grow IN OUT               every entry of IN and a varied copy of it, sorted
//   dict_tool postings forward|reverse INDEX
//                                       bytes of posting data in a final index
// Everything it makes is deterministic, so two runs of the benchmark see the
// same bytes.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "builder/builder_values.h"
#include "index_format/keywords.h"

namespace {

constexpr size_t kLimit = 16u << 20;  // dictionary offsets have three bytes

// A small generator of our own: the standard distributions may differ
// between library versions, and the data must not.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  /// 0 .. n-1
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

 private:
  uint64_t state_;
};

// Picks 0 .. n-1 with weight 1/(i+1)^s: a few common, many rare.
class Zipf {
 public:
  Zipf(size_t n, double s) : cdf_(n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) cdf_[i] = sum += 1.0 / std::pow(static_cast<double>(i + 1), s);
    for (double& c : cdf_) c /= sum;
  }
  size_t Pick(Random& random) const {
    double u = random.Unit();
    return static_cast<size_t>(std::lower_bound(cdf_.begin(), cdf_.end() - 1, u) - cdf_.begin());
  }

 private:
  std::vector<double> cdf_;
};

// Picks 0 .. weights.size()-1 with the given weights.
size_t Weighted(Random& random, const std::vector<int>& weights) {
  int total = 0;
  for (int w : weights) total += w;
  int u = static_cast<int>(random.Below(static_cast<size_t>(total)));
  for (size_t i = 0; i < weights.size(); ++i) {
    if (u < weights[i]) return i;
    u -= weights[i];
  }
  return weights.size() - 1;
}

// The 6763 GB2312 hanzi, as (lead, trail) codes: rows 16-87, row 55 ends at cell 89.
std::vector<uint16_t> Hanzi() {
  std::vector<uint16_t> codes;
  for (int lead = 0xB0; lead <= 0xF7; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      if (lead == 0xD7 && trail > 0xF9) continue;
      codes.push_back(static_cast<uint16_t>(lead << 8 | trail));
    }
  }
  return codes;
}

bool IsEntry(const std::string& line) {
  return !line.empty() && static_cast<unsigned char>(line[0]) > 0xA0;
}

std::string Headword(const std::string& line) {
  return line.substr(0, line.find(' '));
}

std::vector<std::string> ReadLines(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "dict_tool: can't read " << path << "\n";
    std::exit(1);
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line + "\n");
  return lines;
}

void WriteLines(const char* path, const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line;
  if (all.size() >= kLimit) {
    std::cerr << "dict_tool: " << path << " would be " << all.size()
              << " bytes, past the 16 MiB a dictionary may have\n";
    std::exit(1);
  }
  std::ofstream out(path, std::ios::binary);
  out << all;
  if (!out.flush()) {
    std::cerr << "dict_tool: can't write " << path << "\n";
    std::exit(1);
  }
}

// Entry lines in the order of their headwords' bytes, equal headwords kept
// in order: the order the converter writes.
void SortEntries(std::vector<std::string>& lines) {
  auto first = std::find_if(lines.begin(), lines.end(), IsEntry);
  std::stable_sort(first, lines.end(), [](const std::string& a, const std::string& b) {
    return Headword(a) < Headword(b);
  });
}

int Generate(const char* out, size_t entries) {
  Random random(0x5eed2019);
  std::vector<uint16_t> hanzi = Hanzi();
  // Common characters spread over the whole code range, as in real text.
  for (size_t i = hanzi.size() - 1; i > 0; --i) std::swap(hanzi[i], hanzi[random.Below(i + 1)]);
  Zipf pick_hanzi(hanzi.size(), 0.5);

  const char* onsets[] = {"b", "p", "m",  "f",  "d",  "t", "n", "l", "g", "k", "h", "j",
                          "q", "x", "zh", "ch", "sh", "r", "z", "c", "s", "y", "w", ""};
  const char* rimes[] = {"a",   "o",  "e",   "i",   "u",   "ai",  "ei",  "ao",  "ou",
                         "an",  "en", "ang", "eng", "ong", "ia",  "ie",  "iu",  "in",
                         "ing", "uo", "ui",  "un",  "uan", "iao", "ian", "iang"};
  std::vector<std::string> readings;
  for (size_t i = 0; i < hanzi.size(); ++i) {
    readings.push_back(std::string(onsets[random.Below(std::size(onsets))]) +
                       rimes[random.Below(std::size(rimes))] +
                       static_cast<char>('1' + random.Below(5)));
  }

  // An English-looking vocabulary: syllables of a consonant and a vowel.
  const char* consonants = "bcdfghjklmnprstvwyz";
  const char* vowels = "aeiou";
  std::vector<std::string> words;
  for (size_t i = 0; i < 30000; ++i) {
    std::string w;
    size_t syllables = 1 + Weighted(random, {20, 40, 25, 15});
    for (size_t s = 0; s < syllables; ++s) {
      w += consonants[random.Below(19)];
      w += vowels[random.Below(5)];
      if (random.Below(3) == 0) w += consonants[random.Below(19)];
    }
    words.push_back(w);
  }
  Zipf pick_word(words.size(), 0.5);
  const char* small_words[] = {"to", "of", "the", "a", "in", "and", "for", "with", "one"};

  std::vector<std::string> lines = {
      "# Made-up Chinese-English dictionary for benchmarks, shaped like CC-CEDICT\n",
      "# Free to use; its words mean nothing\n"};
  for (size_t e = 0; e < entries; ++e) {
    size_t chars = 1 + Weighted(random, {10, 55, 20, 15});
    std::string head, reading;
    for (size_t c = 0; c < chars; ++c) {
      size_t k = pick_hanzi.Pick(random);
      head += static_cast<char>(hanzi[k] >> 8);
      head += static_cast<char>(hanzi[k] & 0xFF);
      if (c > 0) reading += ' ';
      reading += readings[k];
    }
    std::string line = head + " [" + reading + "] /";
    size_t senses = 1 + Weighted(random, {35, 30, 18, 10, 7});
    for (size_t s = 0; s < senses; ++s) {
      size_t count = 1 + Weighted(random, {30, 30, 15, 10, 8, 7});
      for (size_t w = 0; w < count; ++w) {
        if (w > 0) line += ' ';
        std::string word = count > 1 && random.Below(4) == 0
                               ? small_words[random.Below(std::size(small_words))]
                               : words[pick_word.Pick(random)];
        if (random.Below(10) == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
        line += word;
      }
      line += '/';
    }
    lines.push_back(line + "\n");
  }
  SortEntries(lines);
  WriteLines(out, lines);
  return 0;
}

int Sample(const char* in, const char* out, size_t every) {
  std::vector<std::string> kept;
  size_t entry = 0;
  for (const std::string& line : ReadLines(in)) {
    if (!IsEntry(line) || entry++ % every == 0) kept.push_back(line);
  }
  WriteLines(out, kept);
  return 0;
}

// A larger dictionary of the same make: each entry once as it is and once
// with other characters in its headword and its words of two letters or
// more (not the stop words) reversed, so that the copy adds new keys and
// lines, not just repeats.
int Grow(const char* in, const char* out) {
  std::vector<uint16_t> hanzi = Hanzi();
  std::vector<int> slot_of(0x10000, -1);
  for (size_t i = 0; i < hanzi.size(); ++i) slot_of[hanzi[i]] = static_cast<int>(i);
  std::vector<std::string> lines;
  for (const std::string& line : ReadLines(in)) {
    lines.push_back(line);
    if (!IsEntry(line)) continue;
    std::string copy = line;
    size_t i = 0;
    for (; i + 1 < copy.size() && copy[i] != ' '; ++i) {
      auto lead = static_cast<unsigned char>(copy[i]);
      if (lead < 0xA1) continue;
      int slot = slot_of[lead << 8 | static_cast<unsigned char>(copy[i + 1])];
      if (slot >= 0) {
        uint16_t other = hanzi[(static_cast<size_t>(slot) * 1237 + 611) % hanzi.size()];
        copy[i] = static_cast<char>(other >> 8);
        copy[i + 1] = static_cast<char>(other & 0xFF);
      }
      ++i;
    }
    size_t senses = copy.find('/', i);
    while (senses != std::string::npos && senses < copy.size()) {
      constexpr const char* kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
      size_t start = copy.find_first_of(kLetters, senses);
      if (start == std::string::npos) break;
      size_t end = copy.find_first_not_of(kLetters, start);
      if (end == std::string::npos) end = copy.size();
      std::string word = copy.substr(start, end - start);
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Stop words stay as they are, or the copy would index them. Words of
      // two letters and capitals are varied too: the dictionary's "CL"
      // (classifier) alone would pass the join's limit of 2698 lines in a
      // doubled file.
      if (end - start >= 2 && dix::MayIndex(word)) {
        std::reverse(copy.begin() + static_cast<long>(start),
                     copy.begin() + static_cast<long>(end));
      }
      senses = end;
    }
    lines.push_back(copy);
  }
  SortEntries(lines);
  WriteLines(out, lines);
  return 0;
}

// Index size less the offset table, the trailer notice and, in the reverse
// index, the 3-byte first-entry field of every slot.
int Postings(const std::string& kind, const char* index) {
  const dix::BuilderValues& values =
      kind == "reverse" ? dix::kReverseBuilder : dix::kForwardBuilder;
  struct stat st;
  if (::stat(index, &st) != 0) {
    std::cerr << "dict_tool: can't stat " << index << "\n";
    return 1;
  }
  long long bytes = static_cast<long long>(st.st_size) - values.table_bytes() -
                    static_cast<long long>(values.trailer_notice().size());
  if (values.first_entry_field) bytes -= 3LL * values.keys;
  std::printf("%lld\n", bytes);
  return 0;
}

int Usage() {
  std::cerr << "usage: dict_tool generate OUT ENTRIES | sample IN OUT K | grow IN OUT |"
               " postings forward|reverse INDEX\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "generate" && argc == 4)
    return Generate(argv[2], std::strtoul(argv[3], nullptr, 10));
  if (command == "sample" && argc == 5) {
    size_t every = std::strtoul(argv[4], nullptr, 10);
    return every > 0 ? Sample(argv[2], argv[3], every) : Usage();
  }
  if (command == "grow" && argc == 4) return Grow(argv[2], argv[3]);
  if (command == "postings" && argc == 4) return Postings(argv[2], argv[3]);
  return Usage();
}
