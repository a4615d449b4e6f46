// The pool behind the posting store: blocks stay intact whatever is asked in
// between, chunks go back once every block is back, and a chunk source that
// says no makes an allocation fail cleanly.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "builder/block_allocator.h"

namespace dix {
namespace {

/// Heap chunks, counted; refuses chunks larger than `largest` and every
/// chunk after the first `allowed`.
class ChunkSource : public BlockAllocator {
 public:
  uint8_t* Allocate(size_t n) override {
    if (n > largest || given >= allowed) return nullptr;
    ++given;
    in_use += n;
    return heap_.Allocate(n);
  }
  void Release(uint8_t* block, size_t n) override {
    in_use -= n;
    heap_.Release(block, n);
  }
  size_t largest = SIZE_MAX;
  size_t allowed = SIZE_MAX;
  size_t given = 0;
  size_t in_use = 0;

 private:
  HeapAllocator heap_;
};

struct Held {
  uint8_t* block;
  size_t n;
  uint8_t mark;
};

void Fill(const Held& h) {
  for (size_t i = 0; i < h.n; ++i) h.block[i] = static_cast<uint8_t>(h.mark + i);
}

bool Intact(const Held& h, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (h.block[i] != static_cast<uint8_t>(h.mark + i)) return false;
  }
  return true;
}

/// Random allocations, growths and releases of sizes on both sides of every
/// class and of the pooled limit; every block keeps its bytes. Returns false
/// at the first block found overwritten.
bool RandomWork(PoolAllocator& pool, std::mt19937& random, int steps, std::vector<Held>& held) {
  for (int step = 0; step < steps; ++step) {
    const int what = static_cast<int>(random() % 8);
    if (what < 3 || held.empty()) {
      size_t n = 1 + random() % (random() % 4 == 0 ? 5000 : 200);
      uint8_t* block = pool.Allocate(n);
      if (block == nullptr) continue;
      held.push_back({block, n, static_cast<uint8_t>(random())});
      Fill(held.back());
    } else if (what < 6) {
      Held& h = held[random() % held.size()];
      size_t grown = h.n + random() % (random() % 8 == 0 ? 900 : 9);
      uint8_t* block = pool.Grow(h.block, h.n, grown);
      if (block == nullptr) {
        if (!Intact(h, h.n)) return false;
        continue;
      }
      h.block = block;
      if (!Intact(h, h.n)) return false;
      h.n = grown;
      Fill(h);
    } else {
      size_t at = random() % held.size();
      if (!Intact(held[at], held[at].n)) return false;
      pool.Release(held[at].block, held[at].n);
      held[at] = held.back();
      held.pop_back();
    }
  }
  for (const Held& h : held) {
    if (!Intact(h, h.n)) return false;
  }
  return true;
}

TEST(BlockPoolTest, BlocksKeepTheirBytesAndChunksGoBackWhenAllBlocksDo) {
  ChunkSource source;
  PoolAllocator pool(&source);
  std::mt19937 random(7);
  for (int round = 0; round < 3; ++round) {
    std::vector<Held> held;
    ASSERT_TRUE(RandomWork(pool, random, 20000, held)) << "round " << round;
    EXPECT_GT(source.in_use, 0u);
    for (const Held& h : held) pool.Release(h.block, h.n);
    EXPECT_EQ(source.in_use, 0u) << "round " << round;
    EXPECT_EQ(pool.chunk_bytes(), 0u);
  }
}

TEST(BlockPoolTest, AGrowthWithinItsClassKeepsTheBlock) {
  PoolAllocator pool;
  uint8_t* block = pool.Allocate(3);
  EXPECT_EQ(pool.Grow(block, 3, 6), block);
  EXPECT_EQ(pool.Grow(block, 6, 6), block);
  uint8_t* moved = pool.Grow(block, 6, 4000);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(pool.Grow(moved, 4000, 4002), moved);
  pool.Release(moved, 4002);
  EXPECT_EQ(pool.chunk_bytes(), 0u);
}

TEST(BlockPoolTest, AChunkSourceThatSaysNoFailsTheAllocationAndNothingElse) {
  for (size_t allowed = 0; allowed < 6; ++allowed) {
    ChunkSource source;
    source.allowed = allowed;
    std::vector<Held> held;
    {
      PoolAllocator pool(&source);
      std::mt19937 random(static_cast<unsigned>(allowed));
      ASSERT_TRUE(RandomWork(pool, random, 5000, held)) << allowed << " chunks";
      EXPECT_LE(source.given, allowed);
      for (const Held& h : held) pool.Release(h.block, h.n);
    }
    EXPECT_EQ(source.in_use, 0u) << allowed << " chunks";
  }
}

TEST(BlockPoolTest, SmallerChunksWhenNoFullOneCanBeHad) {
  ChunkSource source;
  source.largest = 20 << 10;
  PoolAllocator pool(&source);
  std::vector<uint8_t*> blocks;
  for (int i = 0; i < 100; ++i) {
    uint8_t* block = pool.Allocate(1000);
    ASSERT_NE(block, nullptr) << i;
    blocks.push_back(block);
  }
  EXPECT_GT(source.given, 1u);
  for (uint8_t* block : blocks) pool.Release(block, 1000);
  EXPECT_EQ(source.in_use, 0u);
}

}  // namespace
}  // namespace dix
