/*
 * Holds the current dictionary set in one atomic shared pointer, which readers copy and a reload
 * replaces whole.
 */
#include "lookixd/reload.h"

#include <new>

#include "common/failure.h"
#include "common/messages.h"

namespace dix::lookixd {

ReloadableDictionaries::ReloadableDictionaries(Opener open)
    : open_(std::move(open)), current_(open_()) {}

std::shared_ptr<const Dictionaries> ReloadableDictionaries::Current() const {
  return current_.load(std::memory_order_acquire);
}

bool ReloadableDictionaries::Reload(std::string& error) {
  try {
    // The opener returns before the store begins, so a throw leaves the old set in place.
    current_.store(open_(), std::memory_order_release);
    return true;
  } catch (const Failure& failure) {
    error = failure.message();
  } catch (const std::bad_alloc&) {
    error = msg::kNotEnoughMemory;
  }
  return false;
}

}  // namespace dix::lookixd
