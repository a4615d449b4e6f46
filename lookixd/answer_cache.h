// The answers a set gave lately (definitions, and the matches of each
// strategy), by database and word: the words asked most cost one lookup
// per set, not one per query, however heavy the lookup. A set's files never
// change once checked (a new set gets a new cache), so what is kept stays
// right; only what a lookup answered is kept, never a failure.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dix::lookixd {

class AnswerCache {
 public:
  /// Answers longer than this are not kept: they would push out many.
  static constexpr size_t kLargestAnswer = 256 * 1024;
  /// What an answer is: definitions, or the matches of a strategy (its
  /// number in Strategy, plus one).
  static constexpr int kDefinitions = 0;

  /// Keeps at most about `most_bytes` of answers.
  explicit AnswerCache(size_t most_bytes);

  /// Appends the lines kept for the answer of kind `what` to `word` in
  /// database `db` to `out`; false (and `out` as it was) when none are kept.
  bool Get(int what, size_t db, std::string_view word, std::vector<std::string>& out) const;
  /// Keeps `lines` as that answer.
  void Put(int what, size_t db, std::string_view word, const std::vector<std::string>& lines);

 private:
  /// Threads that ask different words seldom wait for one another.
  static constexpr size_t kShards = 16;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, std::vector<std::string>> answers;
    size_t bytes = 0;
  };
  static std::string Key(int what, size_t db, std::string_view word);
  Shard& ShardOf(const std::string& key) const;

  size_t shard_bytes_;
  mutable std::array<Shard, kShards> shards_;
};

}  // namespace dix::lookixd
