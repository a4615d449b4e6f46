// For a reader that holds its dictionary in memory: every English keyword
// with the reads of the dictionary (pieces of a line, as the forward
// builder reads them) whose keywords hold it, made once from the whole
// dictionary. A lookup then takes its lines from here and reads none of
// the hash collisions an index slot also lists. For a sound index it is
// that index's lists without the collisions: the same lines, found with
// the same rule.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dix::reader {

class PostingTable {
 public:
  /// One read that holds a keyword.
  struct Posting {
    uint32_t offset;  ///< where the read starts
    uint32_t line;    ///< where its line starts
    uint32_t size;    ///< its bytes, through the line feed
  };
  /// The reads of one keyword, in dictionary order.
  using List = std::span<const Posting>;

  /// The table of `dictionary`'s keywords, found with `word_limit`.
  PostingTable(std::string_view dictionary, int word_limit);

  int word_limit() const { return word_limit_; }
  /// The reads that hold `word`: none when it is no keyword.
  List Find(std::string_view word) const;
  /// The memory the table holds, about.
  size_t memory() const;
  /// Calls `visit(word, list)` for every keyword, in no order.
  template <class Visit>
  void ForEachWord(Visit visit) const {
    for (const auto& [word, range] : words_) {
      visit(std::string_view(word), List(postings_.data() + range.start, range.count));
    }
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view word) const { return std::hash<std::string_view>()(word); }
  };
  struct Range {
    uint32_t start;
    uint32_t count;
  };
  int word_limit_;
  std::unordered_map<std::string, Range, Hash, std::equal_to<>> words_;
  std::vector<Posting> postings_;  // each word's reads together
};

}  // namespace dix::reader
