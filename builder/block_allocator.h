// Where posting-list blocks come from. A failed allocation is an expected
// event: the posting store answers it with a spill.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dix {

class BlockAllocator {
 public:
  virtual ~BlockAllocator() = default;
  /// A block of exactly `n` bytes, or null when none can be had.
  virtual uint8_t* Allocate(size_t n) = 0;
  /// Gives back a block that Allocate(n) returned.
  virtual void Release(uint8_t* block, size_t n) = 0;
  /// Makes `block` (of `n` bytes) a block of `new_n` >= n bytes that starts
  /// with the same `n` bytes, and returns it, perhaps moved; or null, with
  /// `block` as it was, when none can be had. Counts as taking a new block
  /// while the old one is still held, then giving the old one back.
  virtual uint8_t* Grow(uint8_t* block, size_t n, size_t new_n);
  /// The size up to which a block of `n` bytes may grow in place with no
  /// call at all: Grow to any size from `n` to it would return the block and
  /// change nothing else. 0 when every growth must be asked for.
  virtual size_t GrowsInPlaceTo(size_t /*n*/) const { return 0; }
};

/// Blocks from the process heap, one allocation each.
class HeapAllocator : public BlockAllocator {
 public:
  uint8_t* Allocate(size_t n) override;
  void Release(uint8_t* block, size_t n) override;
};

/// Blocks carved from larger chunks. A block takes the smallest size class
/// that holds it; a given-back block waits on a free list of its class; a
/// block that grows within its class stays where it is. Once every block is
/// back, the chunks go back too, so a spill leaves the heap as it found it.
class PoolAllocator : public BlockAllocator {
 public:
  /// Chunks come from `chunks`, or from the heap when it is null.
  explicit PoolAllocator(BlockAllocator* chunks = nullptr);
  ~PoolAllocator() override;
  PoolAllocator(const PoolAllocator&) = delete;
  PoolAllocator& operator=(const PoolAllocator&) = delete;

  uint8_t* Allocate(size_t n) override;
  void Release(uint8_t* block, size_t n) override;
  uint8_t* Grow(uint8_t* block, size_t n, size_t new_n) override;
  size_t GrowsInPlaceTo(size_t n) const override;

  /// Bytes of chunks held.
  size_t chunk_bytes() const { return chunk_bytes_; }

  /// Blocks above this size come from the chunk source one by one.
  static constexpr size_t kLargestPooled = 4096;
  static constexpr size_t kChunkBytes = 64 << 10;

 private:
  struct Chunk;
  static constexpr int kClasses = 25;

  uint8_t* Take(int size_class);
  void GiveBack(uint8_t* block, int size_class);
  bool NewChunk(size_t at_least);
  void ReturnChunks();

  HeapAllocator heap_;
  BlockAllocator& chunks_;
  Chunk* chunk_list_ = nullptr;
  size_t chunk_bytes_ = 0;
  uint8_t* free_[kClasses] = {};
  uint8_t* next_ = nullptr;  // where the current chunk's unused part begins
  uint8_t* end_ = nullptr;
  size_t live_ = 0;  // pooled blocks handed out
};

}  // namespace dix
