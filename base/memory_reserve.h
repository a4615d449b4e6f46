// A little heap held back for the end of a run. A run ends by a throw, and a
// throw takes heap for the exception object; on an exhausted heap (and
// without the runtime's emergency pool, which it could not get when the
// process started with next to no memory) the runtime would abort instead.
// So the run holds a reserve from its start and gives it back just before
// the throw that ends it: when operator new finds no memory, and in Fail.
#pragma once

#include <atomic>
#include <new>

namespace dix {

class MemoryReserve {
 public:
  /// Takes the reserve and makes operator new, when it finds no memory,
  /// give it back before throwing std::bad_alloc. Reserves nest: the
  /// innermost one is the one used.
  MemoryReserve();
  /// Frees what is left and restores the outer reserve and new handler.
  ~MemoryReserve();
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;

  /// Whether the reserve could be taken (a run without one cannot end
  /// cleanly on a memory failure, so it must not start).
  bool held() const { return block_.load() != nullptr; }

  /// Gives the innermost reserve back to the heap; nothing when none is held.
  /// Threads may call it at once (the new handler is process-wide): the
  /// block is freed by one of them only.
  static void Release();

  /// Ends the run for lack of memory: releases the reserve and throws
  /// std::bad_alloc. (The new handler while a reserve is held.)
  [[noreturn]] static void OutOfMemory();

 private:
  std::atomic<void*> block_;
  MemoryReserve* outer_;
  std::new_handler outer_handler_;
};

}  // namespace dix
