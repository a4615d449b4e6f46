#include "reader/keyword_set.h"

#include <algorithm>
#include <cstddef>

#include "index_format/keywords.h"
#include "reader/forward_reads.h"

namespace dix::reader {

KeywordSet::KeywordSet(std::string_view bytes, int word_limit) {
  // The words found so far, found again through their keys: the word
  // hash spreads them over the index's keys, a few words to a key.
  struct Made {
    uint32_t at;  // in letters
    uint32_t size;
    uint32_t lines;
    uint32_t last_line;  // where the line counted last starts, plus one
  };
  std::vector<Made> made;
  std::string letters;
  std::vector<std::vector<uint32_t>> by_key(kWordKeys);
  ForEachForwardRead(bytes, word_limit, [&](const ForwardRead& read, const KeywordList& keywords) {
    // Lines are told apart by where they start, plus one: 0 is no line.
    const auto line = static_cast<uint32_t>(read.line + 1);
    for (const Keyword& k : keywords) {
      std::vector<uint32_t>& bucket = by_key[static_cast<size_t>(k.key)];
      auto it = std::find_if(bucket.begin(), bucket.end(), [&](uint32_t i) {
        return std::string_view(letters).substr(made[i].at, made[i].size) == k.word;
      });
      if (it == bucket.end()) {
        bucket.push_back(static_cast<uint32_t>(made.size()));
        made.push_back(
            {static_cast<uint32_t>(letters.size()), static_cast<uint32_t>(k.word.size()), 0, 0});
        letters.append(k.word);
        it = bucket.end() - 1;
      }
      Made& m = made[*it];
      if (m.last_line != line) {
        ++m.lines;
        m.last_line = line;
      }
    }
  });
  const auto word_of = [&](const Made& m) {
    return std::string_view(letters).substr(m.at, m.size);
  };
  std::sort(made.begin(), made.end(),
            [&](const Made& a, const Made& b) { return word_of(a) < word_of(b); });
  pool_.reserve(letters.size() + made.size());
  words_.reserve(made.size());
  for (const Made& m : made) {
    words_.push_back({static_cast<uint32_t>(pool_.size()), m.lines, m.size});
    pool_.append(word_of(m));
    pool_.push_back('\0');
  }
}

size_t KeywordSet::memory() const {
  return pool_.capacity() + words_.capacity() * sizeof(Word);
}

long KeywordSet::Find(std::string_view word) const {
  const auto it =
      std::lower_bound(words_.begin(), words_.end(), word,
                       [&](const Word& w, std::string_view q) { return WordOf(w) < q; });
  if (it == words_.end() || WordOf(*it) != word) return -1;
  return it - words_.begin();
}

void KeywordSet::Rank(std::vector<uint32_t>& found, size_t from) const {
  // Numbers follow the alphabet, so the smaller number settles a tie alphabetically.
  std::sort(found.begin() + static_cast<std::ptrdiff_t>(from), found.end(),
            [&](uint32_t a, uint32_t b) {
              return words_[a].lines != words_[b].lines ? words_[a].lines > words_[b].lines : a < b;
            });
}

void KeywordSet::Prefix(std::string_view word, std::vector<uint32_t>& out) const {
  const size_t from = out.size();
  // Words that share a beginning stand together, and the lower bound is the first of them, so the
  // walk can stop at the first mismatch.
  auto it = std::lower_bound(words_.begin(), words_.end(), word,
                             [&](const Word& w, std::string_view q) { return WordOf(w) < q; });
  for (; it != words_.end() && WordOf(*it).starts_with(word); ++it) {
    out.push_back(static_cast<uint32_t>(it - words_.begin()));
  }
  Rank(out, from);
}

void KeywordSet::Near(std::string_view word, std::vector<uint32_t>& out) const {
  // Typists more often leave a letter out or swap two than hit a wrong or
  // an extra one: words that need a letter put in, or two put back in
  // order, come first ("wich" is "which" before "rich", "adress" "address"
  // before "dress"); then the words more lines hold.
  enum Slip : uint32_t { kDroppedOrSwapped, kChangedOrAdded };
  std::vector<std::pair<uint32_t, Slip>> found;  // keyword, slip
  std::string edit;
  auto take = [&](Slip slip) {
    if (edit == word) return;
    if (const long i = Find(edit); i >= 0) found.emplace_back(static_cast<uint32_t>(i), slip);
  };
  for (size_t i = 0; i < word.size(); ++i) {
    edit.assign(word).erase(i, 1);
    take(kChangedOrAdded);
    if (i + 1 < word.size()) {
      edit.assign(word);
      std::swap(edit[i], edit[i + 1]);
      take(kDroppedOrSwapped);
    }
    for (char c = 'a'; c <= 'z'; ++c) {
      edit.assign(word);
      edit[i] = c;
      take(kChangedOrAdded);
    }
  }
  for (size_t i = 0; i <= word.size(); ++i) {
    for (char c = 'a'; c <= 'z'; ++c) {
      edit.assign(word).insert(i, 1, c);
      take(kDroppedOrSwapped);
    }
  }
  // A word reached by two slips counts by the likelier.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              found.end());
  std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second < b.second;
    const uint32_t x = words_[a.first].lines;
    const uint32_t y = words_[b.first].lines;
    return x != y ? x > y : a.first < b.first;
  });
  for (const auto& f : found) out.push_back(f.first);
}

}  // namespace dix::reader
