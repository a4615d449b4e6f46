// The dictionary files a server answers from, and their reopening on
// SIGHUP: a new set is opened and checked beside the old one and takes its
// place only when it is sound. Queries that started on the old set keep it
// until they end; the last of them closes its files.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "lookixd/dictionaries.h"
#include "lookixd/thread_shard.h"

namespace dix::lookixd {

class ReloadableDictionaries : public DictionarySource {
 public:
  /// Opens the files; throws Failure. Returns a complete, checked set.
  using Opener = std::function<std::shared_ptr<const Dictionaries>()>;

  /// Opens the first set with `open`; throws its Failure.
  explicit ReloadableDictionaries(Opener open);

  std::shared_ptr<const Dictionaries> Current() const override;

  /// Opens the files anew. On success the new set is served from now on and
  /// true is returned; otherwise the old set stays and `error` says why.
  bool Reload(std::string& error);

 private:
  Opener open_;
  // Behind mutexes rather than in a std::atomic<std::shared_ptr>: g++ 12
  // builds that of a lock ThreadSanitizer cannot see, whose false reports
  // would hide real ones. One copy per thread shard, so that queries on
  // many threads do not queue at one lock; a reload sets them all. Each
  // mutex is held only for the copy of the pointer.
  struct alignas(64) Shard {
    std::mutex mutex;
    std::shared_ptr<const Dictionaries> current;
  };
  mutable std::array<Shard, kThreadShards> shards_;
};

}  // namespace dix::lookixd
