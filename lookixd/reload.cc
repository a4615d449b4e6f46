#include "lookixd/reload.h"

#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "base/failure.h"
#include "base/messages.h"

namespace dix::lookixd {
namespace {

/// What `open` opens, opened on a thread of its own. A thread's stack is
/// had whole when it starts; the main thread's grows as it is used, and
/// when the memory a limit allows is all taken, as by an opening that runs
/// out, growing it kills the server. No thread to be had: no memory.
std::shared_ptr<const Dictionaries> OpenOnAStackOfItsOwn(
    const ReloadableDictionaries::Opener& open) {
  std::shared_ptr<const Dictionaries> opened;
  std::exception_ptr failure;
  try {
    std::thread([&] {
      try {
        opened = open();
      } catch (...) {
        failure = std::current_exception();
      }
    }).join();
  } catch (const std::system_error&) {
    throw std::bad_alloc();
  }
  if (failure) std::rethrow_exception(failure);
  return opened;
}

}  // namespace

ReloadableDictionaries::ReloadableDictionaries(Opener open) : open_(std::move(open)) {
  const std::shared_ptr<const Dictionaries> first = OpenOnAStackOfItsOwn(open_);
  for (Shard& shard : shards_) shard.current = first;
}

std::shared_ptr<const Dictionaries> ReloadableDictionaries::Current() const {
  Shard& shard = shards_[ThreadShard()];
  std::lock_guard<std::mutex> lock(shard.mutex);
  return shard.current;
}

bool ReloadableDictionaries::Reload(std::string& error) {
  try {
    const std::shared_ptr<const Dictionaries> opened = OpenOnAStackOfItsOwn(open_);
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
