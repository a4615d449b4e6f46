#include "base/memory_reserve.h"

#include <cstdlib>

namespace dix {
namespace {

// Room for a few exception objects, and above the sizes the heap keeps in
// per-size caches, so that once freed it serves requests of any smaller size.
constexpr size_t kReserveBytes = 4096;

std::atomic<MemoryReserve*> innermost{nullptr};

}  // namespace

MemoryReserve::MemoryReserve()
    : block_(std::malloc(kReserveBytes)),
      outer_(innermost),
      outer_handler_(std::get_new_handler()) {
  innermost = this;
  std::set_new_handler(&MemoryReserve::OutOfMemory);
}

MemoryReserve::~MemoryReserve() {
  std::free(block_.exchange(nullptr));
  innermost = outer_;
  std::set_new_handler(outer_handler_);
}

void MemoryReserve::Release() {
  MemoryReserve* reserve = innermost.load();
  if (reserve == nullptr) return;
  // Taken out before it is freed: a second caller finds nothing.
  std::free(reserve->block_.exchange(nullptr));
}

void MemoryReserve::OutOfMemory() {
  Release();
  throw std::bad_alloc();
}

}  // namespace dix
