#include "lookixd/line_memo.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace dix::lookixd {

LineMemo::LineMemo(size_t lines)
    : slots_(std::bit_ceil(std::max<size_t>(2 * lines, 2 * kProbes))) {}

LineMemo::~LineMemo() {
  if (table_ == nullptr) return;
  for (size_t i = 0; i < slots_; ++i) delete table_[i].form.load(std::memory_order_relaxed);
}

size_t LineMemo::Home(uint32_t key) const {
  // Offsets of lines are near one another: spread them over the table.
  return static_cast<size_t>((uint64_t{key} * 0x9E3779B97F4A7C15u) >> 32) & (slots_ - 1);
}

const std::string* LineMemo::Find(uint32_t offset) const {
  const Slot* table = ready_.load(std::memory_order_acquire);
  if (table == nullptr || offset == std::numeric_limits<uint32_t>::max()) return nullptr;
  const uint32_t want = offset + 1;
  const size_t home = Home(want);
  for (size_t i = 0; i < kProbes; ++i) {
    const Slot& slot = table[(home + i) & (slots_ - 1)];
    const uint32_t key = slot.key.load(std::memory_order_acquire);
    if (key == 0) return nullptr;
    if (key == want) return slot.form.load(std::memory_order_acquire);
  }
  return nullptr;
}

const std::string* LineMemo::Keep(uint32_t offset, std::string&& made) {
  if (offset == std::numeric_limits<uint32_t>::max()) return nullptr;
  Slot* table = ready_.load(std::memory_order_acquire);
  if (table == nullptr) {
    // Not std::call_once: a want of memory must leave the next query free
    // to try again, and throw to this one.
    std::lock_guard<std::mutex> lock(making_);
    if (table_ == nullptr) {
      table_ = std::make_unique<Slot[]>(slots_);
      ready_.store(table_.get(), std::memory_order_release);
    }
    table = table_.get();
  }
  const uint32_t want = offset + 1;
  const size_t home = Home(want);
  for (size_t i = 0; i < kProbes; ++i) {
    Slot& slot = table[(home + i) & (slots_ - 1)];
    uint32_t key = slot.key.load(std::memory_order_acquire);
    if (key == 0 && slot.key.compare_exchange_strong(key, want, std::memory_order_acq_rel)) {
      key = want;
    }
    if (key != want) continue;
    // The slot is the line's; its form is the first one kept.
    const std::string* kept = slot.form.load(std::memory_order_acquire);
    if (kept != nullptr) return kept;
    auto form = std::make_unique<std::string>(std::move(made));
    if (slot.form.compare_exchange_strong(kept, form.get(), std::memory_order_acq_rel)) {
      return form.release();
    }
    return kept;
  }
  return nullptr;
}

}  // namespace dix::lookixd
