// The definitions a set gave lately, by database and word: the words asked
// most cost one lookup per set, not one per query. A set's files never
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
  static constexpr size_t kLargestAnswer = 64 * 1024;

  /// Keeps at most about `most_bytes` of answers.
  explicit AnswerCache(size_t most_bytes);

  /// Appends the lines kept for `word` in database `db` to `out`; false
  /// (and `out` as it was) when none are kept.
  bool Get(size_t db, std::string_view word, std::vector<std::string>& out) const;
  /// Keeps `lines` as the answer for `word` in database `db`.
  void Put(size_t db, std::string_view word, const std::vector<std::string>& lines);

 private:
  /// Threads that ask different words seldom wait for one another.
  static constexpr size_t kShards = 16;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, std::vector<std::string>> answers;
    size_t bytes = 0;
  };
  static std::string Key(size_t db, std::string_view word);
  Shard& ShardOf(const std::string& key) const;

  size_t shard_bytes_;
  mutable std::array<Shard, kShards> shards_;
};

}  // namespace dix::lookixd
