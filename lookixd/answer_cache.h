// The lookups the server answered lately, as the reader found them: DICT's
// DEFINE and MATCH and the HTTP search render the same lines, so the words
// asked most cost one lookup, not one per query and face, however heavy
// the lookup. One cache serves every set the server loads: a key begins
// with the set's generation, which no other set opened in this process
// has, so a reloaded set never meets the lines of the one before. Only
// what a lookup found is kept, never a failure.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reader/lookup.h"

namespace dix::lookixd {

/// The lines one lookup found, in its order.
struct FoundLines {
  std::vector<reader::Found> lines;
  bool more = false;  ///< lines beyond these were not taken
  /// The lines as DEFINE shows them (UTF-8, tone marks), made by the
  /// first DEFINE of them, under shown_mutex, and then shown_made: a
  /// cached definition is not made again. One that failed for want of
  /// memory leaves them to the next.
  mutable std::mutex shown_mutex;
  mutable std::atomic<bool> shown_made{false};
  mutable std::vector<std::string> shown;
  /// The key the cache keeps these lines by; empty when it does not.
  std::string key;
};

class AnswerCache {
 public:
  /// Lookups whose lines take more than this are not kept: they would push
  /// out many.
  static constexpr size_t kLargestAnswer = 256 * 1024;

  /// Keeps at most about `most_bytes` of lines.
  explicit AnswerCache(size_t most_bytes);

  /// The lines kept for `key`, or none.
  std::shared_ptr<const FoundLines> Get(std::string_view key) const;
  /// Keeps `lines` (complete: no more) as those of `key`.
  void Put(std::string_view key, std::shared_ptr<const FoundLines> lines);
  /// Counts `bytes` more for the lines of `key` while they are `lines`:
  /// what was added to them since (their shown form).
  void Grew(std::string_view key, const FoundLines* lines, size_t bytes);

 private:
  /// Threads that ask different words seldom wait for one another.
  static constexpr size_t kShards = 16;
  /// Keys looked up as they come, with no string made for each.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const FoundLines>, KeyHash, std::equal_to<>>
        answers;
    size_t bytes = 0;
  };
  Shard& ShardOf(std::string_view key) const;

  size_t shard_bytes_;
  mutable std::array<Shard, kShards> shards_;
};

}  // namespace dix::lookixd
