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

/// A form of found lines a face gives (UTF-8 for a client), made by the
/// first query that wants it, under `mutex`, and then `made`: a cached
/// answer is not made again. One that failed (for want of memory, or a
/// line that cannot be converted) leaves it to the next.
struct Rendering {
  mutable std::mutex mutex;
  mutable std::atomic<bool> made{false};
  mutable std::vector<std::string> lines;
};

/// The lines one lookup found, in its order.
struct FoundLines {
  std::vector<reader::Found> lines;
  bool more = false;  ///< lines beyond these were not taken
  /// The lines as DEFINE shows them (UTF-8, tone marks).
  Rendering shown;
  /// Their headwords as MATCH gives them (UTF-8), each once, in order.
  Rendering headwords;
  /// The key the cache keeps these lines by; empty when it does not.
  std::string key;
};

class AnswerCache {
 public:
  /// Lookups whose lines take more than this are not kept: they would push
  /// out many. The heaviest that are asked again and again, the substring
  /// matches of a common hanzi (不: 2081 lines, 263 KB kept), are kept.
  static constexpr size_t kLargestAnswer = 512 * 1024;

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

/// `rendering` of `found`, made by `make` (which takes the lines and
/// returns their form) the first time and counted by `cache` (may be null)
/// with the lines it keeps. Throws what `make` throws.
template <class Make>
const std::vector<std::string>& Rendered(AnswerCache* cache, const FoundLines& found,
                                         const Rendering& rendering, Make make) {
  if (!rendering.made.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(rendering.mutex);
    if (!rendering.made.load(std::memory_order_relaxed)) {
      // Made apart, so that a failure leaves the lines to render again.
      std::vector<std::string> made = make(found.lines);
      size_t bytes = 0;
      for (const std::string& line : made) bytes += line.size() + sizeof(std::string);
      if (cache != nullptr && !found.key.empty()) cache->Grew(found.key, &found, bytes);
      rendering.lines = std::move(made);
      rendering.made.store(true, std::memory_order_release);
    }
  }
  return rendering.lines;
}

}  // namespace dix::lookixd
