// Heap a run can do without: a block that may be refused, with no throw.
// Taken with malloc rather than operator new, whose failure (nothrow or
// not) would give the run's memory reserve away and throw.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace dix {

struct FreeBytes {
  void operator()(void* block) const { std::free(block); }
};

template <class T>
using OptionalBlock = std::unique_ptr<T[], FreeBytes>;

/// `n` elements of `T` (trivial), or null when the heap has none.
template <class T>
OptionalBlock<T> TryAllocate(size_t n) {
  return OptionalBlock<T>(static_cast<T*>(std::malloc(n * sizeof(T))));
}

}  // namespace dix
