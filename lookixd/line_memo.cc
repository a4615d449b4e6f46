/*
 * Keeps one form per line offset in a hash table of fixed size, which threads read and fill
 * through atomics; only making the table takes a lock. Keep claims a slot by changing its key from
 * 0, then publishes the form by changing its pointer from null. Neither changes again, so the
 * views returned hold as long as the memo.
 */
#include "lookixd/line_memo.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace dix::lookixd {

// 100 lines give 200, rounded up to 256 slots. The power of two lets a mask wrap the index; the
// minimum keeps one run of probes from meeting a slot twice.
LineMemo::LineMemo(size_t lines)
    : slots_(std::bit_ceil(std::max<size_t>(2 * lines, 2 * kProbes))) {}

LineMemo::~LineMemo() {
  if (table_ == nullptr) return;
  for (size_t i = 0; i < slots_; ++i) delete[] table_[i].form.load(std::memory_order_relaxed);
}

std::string_view LineMemo::FormIn(const char* block) {
  uint32_t size;
  std::memcpy(&size, block, sizeof size);
  return std::string_view(block + sizeof size, size);
}

size_t LineMemo::Home(uint32_t key) const {
  // Offsets of lines are near one another: spread them over the table.
  return static_cast<size_t>((uint64_t{key} * 0x9E3779B97F4A7C15u) >> 32) & (slots_ - 1);
}

std::optional<std::string_view> LineMemo::Find(uint32_t offset) const {
  const Slot* table = ready_.load(std::memory_order_acquire);
  if (table == nullptr || offset == std::numeric_limits<uint32_t>::max()) return std::nullopt;
  const uint32_t want = offset + 1;
  const size_t home = Home(want);
  for (size_t i = 0; i < kProbes; ++i) {
    const Slot& slot = table[(home + i) & (slots_ - 1)];
    const uint32_t key = slot.key.load(std::memory_order_acquire);
    // Keys are never cleared and Keep takes the first free slot, so the line cannot lie beyond
    // this one.
    if (key == 0) return std::nullopt;
    if (key != want) continue;
    const char* form = slot.form.load(std::memory_order_acquire);
    if (form == nullptr) return std::nullopt;
    return FormIn(form);
  }
  return std::nullopt;
}

std::optional<std::string_view> LineMemo::Keep(uint32_t offset, std::string_view made) {
  if (offset == std::numeric_limits<uint32_t>::max() || made.size() > UINT32_MAX) {
    return std::nullopt;
  }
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
    // A failed exchange loads the winner's key into `key`: if it is this line's, the slot is still
    // used, otherwise the next is tried.
    if (key == 0 && slot.key.compare_exchange_strong(key, want, std::memory_order_acq_rel)) {
      key = want;
    }
    if (key != want) continue;
    // The slot is the line's; its form is the first one kept.
    const char* kept = slot.form.load(std::memory_order_acquire);
    if (kept != nullptr) return FormIn(kept);
    const auto size = static_cast<uint32_t>(made.size());
    auto form = std::make_unique<char[]>(sizeof size + made.size());
    std::memcpy(form.get(), &size, sizeof size);
    std::memcpy(form.get() + sizeof size, made.data(), made.size());
    // If another thread published first, `kept` now holds its block, and this copy is freed on
    // return.
    if (slot.form.compare_exchange_strong(kept, form.get(), std::memory_order_acq_rel)) {
      return FormIn(form.release());
    }
    return FormIn(kept);
  }
  return std::nullopt;
}

}  // namespace dix::lookixd
