#include "reader/posting_table.h"

#include <cstring>

#include "index_format/entry_lines.h"
#include "index_format/keywords.h"
#include "index_format/layout.h"

namespace dix::reader {

PostingTable::PostingTable(std::string_view bytes, int word_limit) : word_limit_(word_limit) {
  // Each keyword's reads, gathered in one pass, then laid out together.
  std::unordered_map<std::string, std::vector<Posting>, Hash, std::equal_to<>> gathered;
  KeywordList keywords;
  // A read with its NUL and the block of readable bytes the extraction
  // wants after it.
  constexpr size_t kPiece = kForwardLayout.read_bytes();
  constexpr size_t kSlack = 64;
  std::vector<char> read(kPiece + 1 + kSlack, '\0');
  size_t total = 0;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    // The builder reads a long line in pieces, each handled as a line.
    for (size_t from = at; from < end; from += kPiece) {
      const std::string_view piece = bytes.substr(from, std::min(kPiece, end - from));
      if (!IsHandledRead(piece, kForwardLayout)) break;
      if (!IsForwardEntry(static_cast<uint8_t>(piece[0]))) continue;
      std::memcpy(read.data(), piece.data(), piece.size());
      read[piece.size()] = '\0';
      keywords.Extract(read.data(), static_cast<int>(piece.size()), word_limit,
                       static_cast<int>(piece.size() + 1 + kSlack));
      for (const Keyword& k : keywords) {
        auto it = gathered.find(k.word);
        if (it == gathered.end()) it = gathered.emplace(std::string(k.word), 0).first;
        std::vector<Posting>& list = it->second;
        // A keyword twice in one read is one posting of it.
        if (!list.empty() && list.back().offset == from) continue;
        list.push_back({static_cast<uint32_t>(from), static_cast<uint32_t>(at),
                        static_cast<uint32_t>(piece.size())});
        ++total;
      }
    }
    at = end;
  }
  postings_.reserve(total);
  words_.reserve(gathered.size());
  for (auto& [word, list] : gathered) {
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
