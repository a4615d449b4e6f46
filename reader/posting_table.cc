/*
 * Builds a map from each keyword to a range in one flat array of postings. The constructor gathers
 * a hash map for each part of the lines, merges the maps, then copies the lists end to end into
 * postings_, so that Find is one hash lookup and a subspan. The lists handed out point into
 * postings_ and are good only as long as the table lives.
 */
#include "reader/posting_table.h"

#include "index_format/keywords.h"
#include "reader/forward_reads.h"
#include "reader/line_parts.h"

namespace dix::reader {

PostingTable::PostingTable(std::string_view bytes, int word_limit) : word_limit_(word_limit) {
  // Each keyword's reads, gathered in parts of the lines at once, put
  // together in the parts' order (each list stays in dictionary order),
  // then laid out together.
  using Gathered = std::unordered_map<std::string, std::vector<Posting>, Hash, std::equal_to<>>;
  std::vector<Gathered> parts(LinePartCount(bytes, 0));
  ForEachLinePart(bytes, 0, parts.size(), [&](size_t p, size_t begin, size_t end) {
    // Each part writes to its own map alone, so the parts need no lock.
    Gathered& gathered = parts[p];
    ForEachForwardRead(
        bytes, begin, end, word_limit, [&](const ForwardRead& read, const KeywordList& keywords) {
          for (const Keyword& k : keywords) {
            auto it = gathered.find(k.word);
            if (it == gathered.end()) {
              // The 0 is the vector's size: a new word starts with an empty list.
              it = gathered.emplace(std::string(k.word), 0).first;
            }
            std::vector<Posting>& list = it->second;
            // A keyword twice in one read is one posting of it.
            if (!list.empty() && list.back().offset == read.from) continue;
            list.push_back({static_cast<uint32_t>(read.from), static_cast<uint32_t>(read.line),
                            static_cast<uint32_t>(read.size)});
          }
        });
  });
  Gathered gathered = std::move(parts[0]);
  for (size_t p = 1; p < parts.size(); ++p) {
    for (auto& [word, list] : parts[p]) {
      std::vector<Posting>& into = gathered[word];
      if (into.empty()) {
        // A word not met in the earlier parts hands its list over without a copy.
        into.swap(list);
      } else {
        into.insert(into.end(), list.begin(), list.end());
      }
    }
    Gathered().swap(parts[p]);
  }
  size_t total = 0;
  for (const auto& [word, list] : gathered) total += list.size();
  postings_.reserve(total);
  words_.reserve(gathered.size());
  for (auto& [word, list] : gathered) {
    // The range takes its start from the size before the list is added, so it must be made first:
    // lists of 3 and 2 postings get {0, 3} and {3, 2}.
    words_.emplace(
        word, Range{static_cast<uint32_t>(postings_.size()), static_cast<uint32_t>(list.size())});
    postings_.insert(postings_.end(), list.begin(), list.end());
    std::vector<Posting>().swap(list);
  }
}

PostingTable::List PostingTable::Find(std::string_view word) const {
  const auto it = words_.find(word);
  if (it == words_.end()) return {};
  return List(postings_).subspan(it->second.start, it->second.count);
}

size_t PostingTable::memory() const {
  size_t bytes = postings_.capacity() * sizeof(Posting);
  for (const auto& [word, range] : words_) bytes += sizeof(word) + word.capacity() + 16;
  return bytes;
}

}  // namespace dix::reader
