// What a set makes of a dictionary line once and keeps for its life: a
// line is shown (in UTF-8, its readings in tone marks) when a query first
// finds it, not again on every query that finds it. A set's bytes never
// change, so nothing kept goes stale; a reloaded set starts with none.
// Many threads find and keep at once, without a lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace dix::lookixd {

class LineMemo {
 public:
  /// Room for about `lines` lines, taken when the first is kept.
  explicit LineMemo(size_t lines);
  ~LineMemo();
  LineMemo(const LineMemo&) = delete;
  LineMemo& operator=(const LineMemo&) = delete;

  /// The form kept for the line at `offset`; none when none is.
  std::optional<std::string_view> Find(uint32_t offset) const;
  /// Keeps a copy of `made` as the form of the line at `offset`, unless
  /// another thread kept one first. Returns the form kept; none when there
  /// is no room (the caller shows its own). Throws std::bad_alloc, nothing
  /// kept.
  std::optional<std::string_view> Keep(uint32_t offset, std::string_view made);

 private:
  struct Slot {
    std::atomic<uint32_t> key{0};  ///< the line's offset + 1; 0 while free
    /// The form's size (a uint32_t) and then its bytes, in one block: a
    /// kept line costs one allocation and is read from one place.
    std::atomic<const char*> form{nullptr};
  };
  static std::string_view FormIn(const char* block);
  /// A line's first slot; the next ones follow it, kProbes of them.
  size_t Home(uint32_t key) const;
  static constexpr size_t kProbes = 32;

  size_t slots_;  ///< a power of two
  std::mutex making_;
  std::unique_ptr<Slot[]> table_;
  std::atomic<Slot*> ready_{nullptr};  ///< table_, once it is made
};

}  // namespace dix::lookixd
