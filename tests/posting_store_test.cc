// The posting store of the forward builder: one list per key, no offset
// twice, order of first addition, blocks of exactly the list's size.
#include "builder/posting_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/failure.h"
#include "builder/block_allocator.h"
#include "builder/builder_values.h"
#include "tests/budget_allocator.h"

namespace dix {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ListOf(const PostingStore& store, int key) {
  auto list = store.List(key);
  return {list.begin(), list.end()};
}

/// The 3-byte little-endian items of `offsets`, written out independently.
Bytes Items(const std::vector<uint32_t>& offsets) {
  Bytes bytes;
  for (uint32_t v : offsets) {
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    bytes.push_back(static_cast<uint8_t>((v >> 16) & 0xFF));
  }
  return bytes;
}

/// Records what each spill took away and empties the store, as the
/// temporary files do.
class RecordingSpill : public SpillTarget {
 public:
  void Spill(PostingStore& store) override {
    std::map<int, Bytes> taken;
    for (int key = 0; key < store.keys(); ++key) {
      if (!store.List(key).empty()) taken[key] = ListOf(store, key);
      store.Release(key);
    }
    spills.push_back(taken);
  }
  std::vector<std::map<int, Bytes>> spills;
};

struct Fixture {
  HeapAllocator heap;
  Console console{-1};
  PostingStore store{kForwardBuilder, heap, console};
};

/// A forward store on `allocator` whose spills are recorded.
struct SpillingStore {
  explicit SpillingStore(BlockAllocator& allocator) : store(kForwardBuilder, allocator, console) {
    store.set_spill_target(&spill);
  }
  Console console{-1};
  PostingStore store;
  RecordingSpill spill;
};

TEST(PostingStoreTest, OrderOfFirstAddition) {
  Fixture f;
  for (int32_t offset : {300, 100, 200}) EXPECT_EQ(f.store.Add("dog", offset, 2603), 0);
  EXPECT_EQ(ListOf(f.store, 2603), (Bytes{0x2C, 0x01, 0x00, 0x64, 0x00, 0x00, 0xC8, 0x00, 0x00}));
}

struct SequenceCase {
  const char* name;
  std::vector<int32_t> offered;
  std::vector<uint32_t> listed;
};

TEST(PostingStoreTest, RepeatedOffsetsAreDropped) {
  const SequenceCase cases[] = {
      {"same offset twice", {5, 5}, {5}},
      {"rising with repeats", {1, 2, 2, 3, 2, 1, 3}, {1, 2, 3}},
      {"falling order, repeats of every item",
       {300, 100, 200, 100, 300, 200, 250},
       {300, 100, 200, 250}},
      {"rising, then a drop, then repeats of earlier items",
       {10, 20, 5, 20, 10, 5, 30, 15, 30},
       {10, 20, 5, 30, 15}},
      {"offset 0 and the largest three-byte offset",
       {0, 0xFFFFFF, 0, 0xFFFFFF, 0x10000, 0x100},
       {0, 0xFFFFFF, 0x10000, 0x100}},
      {"bytes in common are not a match",
       {0x010203, 0x020301, 0x030201, 0x010203},
       {0x010203, 0x020301, 0x030201}},
  };
  for (const SequenceCase& c : cases) {
    Fixture f;
    for (int32_t offset : c.offered) EXPECT_EQ(f.store.Add("w", offset, 17), 0) << c.name;
    EXPECT_EQ(ListOf(f.store, 17), Items(c.listed)) << c.name;
  }
}

TEST(PostingStoreTest, KeysHaveListsOfTheirOwn) {
  Fixture f;
  f.store.Add("cat", 40, 0);
  f.store.Add("dog", 40, 9998);
  f.store.Add("cat", 40, 0);
  f.store.Add("dog", 13, 9998);
  EXPECT_EQ(ListOf(f.store, 0), Items({40}));
  EXPECT_EQ(ListOf(f.store, 9998), Items({40, 13}));
  for (int key = 1; key < 9998; ++key) ASSERT_TRUE(f.store.List(key).empty()) << key;
  EXPECT_EQ(f.store.keys(), 9999);
}

TEST(PostingStoreTest, RepeatNeedsNoMemory) {
  // Room for exactly one item: asking for any block on the repeat would fail
  // and, with nowhere to spill, end the run.
  BudgetAllocator budget(3);
  SpillingStore f(budget);
  ASSERT_EQ(f.store.Add("dog", 77, 2603), 0);
  EXPECT_EQ(f.store.Add("dog", 77, 2603), 0);
  EXPECT_EQ(budget.peak(), 3u);
  EXPECT_TRUE(f.spill.spills.empty());
  EXPECT_EQ(ListOf(f.store, 2603), Items({77}));
}

TEST(PostingStoreTest, BlocksHaveExactlyTheListLength) {
  BudgetAllocator budget(1 << 20);
  Console console(-1);
  {
    PostingStore store(kForwardBuilder, budget, console);
    int items = 0;
    for (int32_t offset = 0; offset < 50; ++offset) {
      for (int key : {1, 2, 3}) {
        if (offset % key != 0) continue;
        store.Add("w", offset, key);
        store.Add("w", offset, key);  // a repeat takes no room
        ++items;
        ASSERT_EQ(budget.in_use(), 3u * items) << "after offset " << offset << " key " << key;
      }
    }
    // The new block is taken before the old one goes; never more than that.
    EXPECT_LE(budget.peak(), 3u * items + 3u * 49u);
    const size_t key_two = store.List(2).size();
    store.Release(2);
    EXPECT_EQ(budget.in_use(), 3u * items - key_two);
    EXPECT_TRUE(store.List(2).empty());
  }
  EXPECT_EQ(budget.in_use(), 0u) << "the store gives every block back";
}

TEST(PostingStoreTest, NoBlockSpillsTheStoreAndTheRetryStartsAfresh) {
  BudgetAllocator budget(9);
  SpillingStore f(budget);
  ASSERT_EQ(f.store.Add("cat", 1, 5), 0);
  ASSERT_EQ(f.store.Add("dog", 2, 6), 0);
  // 6 bytes held; key 5 needs 6 more for its new block while its old 3 stay.
  EXPECT_EQ(f.store.Add("cat", 3, 5), -1);
  ASSERT_EQ(f.spill.spills.size(), 1u);
  EXPECT_EQ(f.spill.spills[0], (std::map<int, Bytes>{{5, Items({1})}, {6, Items({2})}}));
  EXPECT_TRUE(f.store.List(5).empty());
  EXPECT_EQ(budget.in_use(), 0u);

  EXPECT_EQ(f.store.Add("cat", 3, 5), 0);
  EXPECT_EQ(ListOf(f.store, 5), Items({3}));
  // After the spill an offset seen before is new to the emptied list.
  EXPECT_EQ(f.store.Add("cat", 1, 5), 0);
  EXPECT_EQ(ListOf(f.store, 5), Items({3, 1}));
}

TEST(PostingStoreTest, ListStopsAtTheScratchLimit) {
  HeapAllocator heap;
  SpillingStore f(heap);
  const int fit = kScratchListBytes / 3;  // 1333 items, 3999 bytes
  for (int32_t i = 0; i < fit; ++i) ASSERT_EQ(f.store.Add("w", i * 7, 42), 0) << i;
  EXPECT_EQ(f.store.List(42).size(), 3u * fit);
  EXPECT_TRUE(f.spill.spills.empty());
  EXPECT_EQ(f.store.Add("w", 0, 42), 0) << "a repeat of a full list still answers 0";
  EXPECT_TRUE(f.spill.spills.empty());
  EXPECT_EQ(f.store.Add("w", fit * 7, 42), -1);
  ASSERT_EQ(f.spill.spills.size(), 1u);
  EXPECT_EQ(f.spill.spills[0].at(42).size(), 3u * fit);
}

/// Heap memory up to `cap` bytes at once: the pool's chunks run out the
/// way the process heap does.
class CappedHeap : public BlockAllocator {
 public:
  explicit CappedHeap(size_t cap) : cap_(cap) {}
  uint8_t* Allocate(size_t n) override {
    if (n > cap_ - in_use_) return nullptr;
    in_use_ += n;
    return heap_.Allocate(n);
  }
  void Release(uint8_t* block, size_t n) override {
    in_use_ -= n;
    heap_.Release(block, n);
  }

 private:
  HeapAllocator heap_;
  size_t cap_;
  size_t in_use_ = 0;
};

TEST(PostingStoreTest, PoolOutOfChunksSpillsAndLosesNothing) {
  // Lines in file order, each with a few keys and a repeated offer, as the
  // scan makes them; the lists of every spill and the final store, put end
  // to end, are those of a store that never spilled.
  auto offer_all = [](PostingStore& store) {
    for (int32_t line = 0; line < 40000; ++line) {
      for (int k = 0; k < 3; ++k) {
        int key = static_cast<int>((static_cast<uint32_t>(line) * 2654435761u >> (8 * k)) % 3000);
        store.Offer("w", line * 9, key);
        store.Offer("w", line * 9, key);
      }
    }
  };
  Fixture reference;
  offer_all(reference.store);
  for (size_t chunks : {2, 3, 5}) {
    CappedHeap heap(chunks * PoolAllocator::kChunkBytes);
    PoolAllocator pool(&heap);
    SpillingStore f(pool);
    offer_all(f.store);
    EXPECT_GE(f.spill.spills.size(), 1u) << chunks << " chunks";
    for (int key = 0; key < f.store.keys(); ++key) {
      Bytes joined;
      for (const auto& spill : f.spill.spills) {
        auto it = spill.find(key);
        if (it != spill.end()) joined.insert(joined.end(), it->second.begin(), it->second.end());
      }
      Bytes last = ListOf(f.store, key);
      joined.insert(joined.end(), last.begin(), last.end());
      ASSERT_EQ(joined, ListOf(reference.store, key)) << chunks << " chunks, key " << key;
    }
  }
}

TEST(PostingStoreTest, OfferTriesTwiceAtMost) {
  BudgetAllocator none(0);
  SpillingStore f(none);
  try {
    f.store.Offer("dog", 8, 2603);
  } catch (const Failure&) {
    // Ending the run here is allowed; a third attempt is not.
  }
  EXPECT_EQ(f.spill.spills.size(), 2u);
  EXPECT_TRUE(f.store.List(2603).empty());
}

}  // namespace
}  // namespace dix
