#include "lookixd/reload.h"

#include <new>

#include "base/failure.h"
#include "base/messages.h"

namespace dix::lookixd {

ReloadableDictionaries::ReloadableDictionaries(Opener open)
    : open_(std::move(open)), current_(open_()) {}

std::shared_ptr<const Dictionaries> ReloadableDictionaries::Current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

bool ReloadableDictionaries::Reload(std::string& error) {
  try {
    std::shared_ptr<const Dictionaries> opened = open_();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      current_.swap(opened);
    }
    // The old set, if no query holds it still, closes here, outside the lock.
    return true;
  } catch (const Failure& failure) {
    error = failure.message();
  } catch (const std::bad_alloc&) {
    error = msg::kNotEnoughMemory;
  }
  return false;
}

}  // namespace dix::lookixd
