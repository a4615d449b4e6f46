/*
 * Remembers answers in shards, each with its own mutex, map and byte count. Get and Put derive the
 * same key, which picks the shard, and lock that one alone.
 */
#include "lookixd/answer_cache.h"

#include <functional>

namespace dix::lookixd {

AnswerCache::AnswerCache(size_t most_bytes) : shard_bytes_(most_bytes / kShards) {}

// The two leading characters have fixed width, so the parts cannot run together: 1, 2 and "ab"
// give "12ab".
std::string AnswerCache::Key(int what, size_t db, std::string_view word) {
  std::string key = {static_cast<char>('0' + what), static_cast<char>('0' + db)};
  key += word;
  return key;
}

AnswerCache::Shard& AnswerCache::ShardOf(const std::string& key) const {
  return shards_[std::hash<std::string>()(key) % kShards];
}

bool AnswerCache::Get(int what, size_t db, std::string_view word,
                      std::vector<std::string>& out) const {
  const std::string key = Key(what, db, word);
  Shard& shard = ShardOf(key);
  std::lock_guard<std::mutex> lock(shard.mutex);
  auto found = shard.answers.find(key);
  if (found == shard.answers.end()) return false;
  // Appends to what `out` holds, copying under the lock because a Put may clear the shard.
  out.insert(out.end(), found->second.begin(), found->second.end());
  return true;
}

void AnswerCache::Put(int what, size_t db, std::string_view word,
                      const std::vector<std::string>& lines) {
  size_t bytes = word.size() + 64;
  for (const std::string& line : lines) bytes += line.size() + sizeof line;
  // Refused before locking: clearing the shard could not make room for it.
  if (bytes > kLargestAnswer || bytes > shard_bytes_) return;
  std::string key = Key(what, db, word);
  Shard& shard = ShardOf(key);
  std::lock_guard<std::mutex> lock(shard.mutex);
  // Another thread may have stored this answer first; counting it twice would spoil the byte
  // total.
  if (shard.answers.count(key) != 0) return;
  // Full: the shard starts again, which keeps the bound without keeping
  // an order of use.
  if (shard.bytes + bytes > shard_bytes_) {
    shard.answers.clear();
    shard.bytes = 0;
  }
  shard.answers.emplace(std::move(key), lines);
  shard.bytes += bytes;
}

}  // namespace dix::lookixd
