#include "lookixd/reload.h"

#include <new>
#include <utility>

#include "base/failure.h"
#include "base/messages.h"

namespace dix::lookixd {

ReloadableDictionaries::ReloadableDictionaries(Opener open) : open_(std::move(open)) {
  const std::shared_ptr<const Dictionaries> first = open_();
  for (Shard& shard : shards_) shard.current = first;
}

std::shared_ptr<const Dictionaries> ReloadableDictionaries::Current() const {
  Shard& shard = shards_[ThreadShard()];
  std::lock_guard<std::mutex> lock(shard.mutex);
  return shard.current;
}

bool ReloadableDictionaries::Reload(std::string& error) {
  try {
    const std::shared_ptr<const Dictionaries> opened = open_();
    std::array<std::shared_ptr<const Dictionaries>, kThreadShards> old;
    for (size_t i = 0; i < kThreadShards; ++i) {
      std::lock_guard<std::mutex> lock(shards_[i].mutex);
      old[i] = std::exchange(shards_[i].current, opened);
    }
    // The old set, if no query holds it still, closes here, outside the locks.
    return true;
  } catch (const Failure& failure) {
    error = failure.message();
  } catch (const std::bad_alloc&) {
    error = msg::kNotEnoughMemory;
  }
  return false;
}

}  // namespace dix::lookixd
