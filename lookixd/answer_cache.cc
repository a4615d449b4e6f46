/*
 * Keeps found lines in shards, each with its own mutex, map and byte count. The hash of the key
 * picks the shard, so calls for one key meet under one lock. Shared pointers let a reader go on
 * with lines that Put has cleared from the map.
 */
#include "lookixd/answer_cache.h"

#include <functional>

namespace dix::lookixd {

AnswerCache::AnswerCache(size_t most_bytes) : shard_bytes_(most_bytes / kShards) {}

AnswerCache::Shard& AnswerCache::ShardOf(std::string_view key) const {
  return shards_[KeyHash()(key) % kShards];
}

std::shared_ptr<const FoundLines> AnswerCache::Get(std::string_view key) const {
  Shard& shard = ShardOf(key);
  std::lock_guard<std::mutex> lock(shard.mutex);
  auto found = shard.answers.find(key);
  if (found == shard.answers.end()) return nullptr;
  return found->second;
}

void AnswerCache::Put(std::string_view key, std::shared_ptr<const FoundLines> lines) {
  size_t bytes = key.size() + 96;
  for (const reader::Found& found : lines->lines) bytes += found.line.size() + sizeof found;
  if (bytes > kLargestAnswer || bytes > shard_bytes_) return;
  Shard& shard = ShardOf(key);
  std::lock_guard<std::mutex> lock(shard.mutex);
  std::string owned(key);
  // The lines already kept stay; adding the bytes again would count them twice.
  if (shard.answers.count(owned) != 0) return;
  // Full: the shard starts again, which keeps the bound without keeping
  // an order of use.
  if (shard.bytes + bytes > shard_bytes_) {
    shard.answers.clear();
    shard.bytes = 0;
  }
  shard.answers.emplace(std::move(owned), std::move(lines));
  shard.bytes += bytes;
}

void AnswerCache::Grew(std::string_view key, const FoundLines* lines, size_t bytes) {
  Shard& shard = ShardOf(key);
  std::lock_guard<std::mutex> lock(shard.mutex);
  // The key may by now be gone or hold other lines, so the pointer is compared before their count
  // grows.
  const auto kept = shard.answers.find(key);
  // The next Put clears a shard grown past its bound.
  if (kept != shard.answers.end() && kept->second.get() == lines) shard.bytes += bytes;
}

}  // namespace dix::lookixd
