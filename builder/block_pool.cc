// The pool behind PoolAllocator: size classes, free lists, chunks.
#include <array>
#include <cstring>

#include "builder/block_allocator.h"

namespace dix {
namespace {

// About a quarter apart, so that a list is copied some 25 times on its way
// to the store's limit rather than once per item, and wastes an eighth of
// its block on average. Multiples of 8: a free block holds the link to the
// next one.
constexpr std::array<size_t, 25> kClassBytes = {8,    16,   24,   32,   40,   48,   64,  80,  96,
                                                128,  160,  192,  256,  320,  384,  512, 640, 768,
                                                1024, 1280, 1536, 2048, 2560, 3072, 4096};
static_assert(kClassBytes.back() == PoolAllocator::kLargestPooled);

// The class of a block of n bytes, by n rounded up to eights.
constexpr auto kClassOfEighths = [] {
  std::array<uint8_t, PoolAllocator::kLargestPooled / 8 + 1> classes{};
  size_t c = 0;
  for (size_t eighths = 0; eighths < classes.size(); ++eighths) {
    while (kClassBytes[c] < eighths * 8) ++c;
    classes[eighths] = static_cast<uint8_t>(c);
  }
  return classes;
}();

int ClassOf(size_t n) {
  return kClassOfEighths[(n + 7) / 8];
}

uint8_t* NextFree(uint8_t* block) {
  uint8_t* next;
  std::memcpy(&next, block, sizeof next);
  return next;
}

void SetNextFree(uint8_t* block, uint8_t* next) {
  std::memcpy(block, &next, sizeof next);
}

}  // namespace

struct PoolAllocator::Chunk {
  Chunk* next;
  size_t bytes;
};

PoolAllocator::PoolAllocator(BlockAllocator* chunks) : chunks_(chunks ? *chunks : heap_) {}

PoolAllocator::~PoolAllocator() {
  ReturnChunks();
}

// A chunk of the usual size, or, when the source cannot give that much, the
// largest smaller one it can that still holds `at_least` bytes.
bool PoolAllocator::NewChunk(size_t at_least) {
  const size_t least = sizeof(Chunk) + at_least;
  for (size_t bytes = kChunkBytes;; bytes /= 4) {
    if (bytes < least) bytes = least;
    if (uint8_t* raw = chunks_.Allocate(bytes)) {
      auto* chunk = reinterpret_cast<Chunk*>(raw);
      chunk->next = chunk_list_;
      chunk->bytes = bytes;
      chunk_list_ = chunk;
      chunk_bytes_ += bytes;
      next_ = raw + sizeof(Chunk);
      end_ = raw + bytes;
      return true;
    }
    if (bytes == least) return false;
  }
}

void PoolAllocator::ReturnChunks() {
  while (chunk_list_ != nullptr) {
    Chunk* chunk = chunk_list_;
    chunk_list_ = chunk->next;
    chunks_.Release(reinterpret_cast<uint8_t*>(chunk), chunk->bytes);
  }
  chunk_bytes_ = 0;
  next_ = end_ = nullptr;
  for (uint8_t*& head : free_) head = nullptr;
}

// A block of class `c`: a given-back one, or one carved from the current
// chunk (a new chunk when it has no room left); null when none can be had.
inline uint8_t* PoolAllocator::Take(int c) {
  uint8_t* block = free_[c];
  if (block != nullptr) {
    free_[c] = NextFree(block);
    return block;
  }
  const size_t bytes = kClassBytes[static_cast<size_t>(c)];
  if (static_cast<size_t>(end_ - next_) < bytes && !NewChunk(bytes)) return nullptr;
  block = next_;
  next_ += bytes;
  return block;
}

// Puts a block of class `c` on its free list.
inline void PoolAllocator::GiveBack(uint8_t* block, int c) {
  SetNextFree(block, free_[c]);
  free_[c] = block;
}

uint8_t* PoolAllocator::Allocate(size_t n) {
  if (n > kLargestPooled) return chunks_.Allocate(n);
  uint8_t* block = Take(ClassOf(n));
  if (block != nullptr) ++live_;
  return block;
}

void PoolAllocator::Release(uint8_t* block, size_t n) {
  if (n > kLargestPooled) {
    chunks_.Release(block, n);
    return;
  }
  GiveBack(block, ClassOf(n));
  if (--live_ == 0) ReturnChunks();
}

uint8_t* PoolAllocator::Grow(uint8_t* block, size_t n, size_t new_n) {
  if (n == 0 || new_n > kLargestPooled) return BlockAllocator::Grow(block, n, new_n);
  if (new_n <= kClassBytes[static_cast<size_t>(ClassOf(n))]) return block;
  // A move to a larger class: Allocate and Release without their checks,
  // the count of live blocks staying as it is.
  uint8_t* grown = Take(ClassOf(new_n));
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, block, n);
  GiveBack(block, ClassOf(n));
  return grown;
}

size_t PoolAllocator::GrowsInPlaceTo(size_t n) const {
  return n <= kLargestPooled ? kClassBytes[static_cast<size_t>(ClassOf(n))] : 0;
}

}  // namespace dix
