// The posting store on the pool (whose blocks grow in place within their
// size class, so that most adds never reach the allocator) against a plain
// model of the store's rules, on generated offers: rising offsets with
// repeats, falling ones, offsets beyond three bytes, lists that reach the
// scratch limit. Both builders' rules, with and without report lines. And
// the walk over the non-empty lists against a look at every key.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "base/console.h"
#include "builder/block_allocator.h"
#include "builder/builder_values.h"
#include "builder/posting_store.h"
#include "index_format/little_endian.h"

namespace dix {
namespace {

using Lists = std::map<int, std::vector<uint32_t>>;

Lists ListsOf(const PostingStore& store) {
  Lists lists;
  for (int key = 0; key < store.keys(); ++key) {
    auto list = store.List(key);
    for (size_t at = 0; at + kItemBytes <= list.size(); at += kItemBytes) {
      lists[key].push_back(Get24(list.data() + at));
    }
  }
  return lists;
}

// The keys NextList walks through.
std::set<int> ListedKeys(const PostingStore& store) {
  std::set<int> keys;
  for (int key = store.NextList(0); key < store.keys(); key = store.NextList(key + 1)) {
    keys.insert(key);
  }
  return keys;
}

std::set<int> KeysOf(const Lists& lists) {
  std::set<int> keys;
  for (const auto& [key, items] : lists) keys.insert(key);
  return keys;
}

class RecordingSpill : public SpillTarget {
 public:
  void Spill(PostingStore& store) override {
    spills.push_back(ListsOf(store));
    for (int key = 0; key < store.keys(); ++key) store.Release(key);
  }
  std::vector<Lists> spills;
};

// The rules written out: an offset already in the list (compared as three
// bytes; one beyond them matches nothing) is not added; a list that would
// pass the scratch limit spills everything and takes nothing.
struct Model {
  int Add(int32_t offset, int key) {
    auto v = static_cast<uint32_t>(offset);
    std::vector<uint32_t>& list = lists[key];
    for (uint32_t item : list) {
      if (v <= 0xFFFFFF && item == v) return 0;
    }
    if (static_cast<int>(list.size() + 1) * kItemBytes > kScratchListBytes) {
      Lists kept;
      for (auto& [k, items] : lists) {
        if (!items.empty()) kept[k] = items;
      }
      spills.push_back(kept);
      lists.clear();
      return -1;
    }
    list.push_back(v & 0xFFFFFF);
    return 0;
  }

  Lists Kept() const {
    Lists kept;
    for (auto& [k, items] : lists) {
      if (!items.empty()) kept[k] = items;
    }
    return kept;
  }

  Lists lists;
  std::vector<Lists> spills;
};

// The next offset offered to a key whose last offer was `last`.
int32_t NextOffset(std::mt19937& random, int32_t last) {
  switch (random() % 16) {
    case 0:
      return last;  // the same line again
    case 1:
      return static_cast<int32_t>(random() % (static_cast<uint32_t>(last) + 1));  // an earlier one
    case 2:
      return 0xFFFFFF - static_cast<int32_t>(random() % 4);
    case 3:
      return 0x1000000 + static_cast<int32_t>(random() % 4);  // beyond three bytes
    default:
      return last + 1 + static_cast<int32_t>(random() % 200);
  }
}

struct Variant {
  const BuilderValues* values;
  bool report;
};

class PostingStoreDifferentialTest : public ::testing::TestWithParam<Variant> {};

TEST_P(PostingStoreDifferentialTest, PoolStoreAddsAsTheModel) {
  const Variant& variant = GetParam();
  std::mt19937 random(4000);
  for (int round = 0; round < 40; ++round) {
    PoolAllocator pool;
    Console console(-1);
    PostingStore store(*variant.values, pool, console);
    RecordingSpill spill;
    store.set_spill_target(&spill);
    if (variant.report) store.set_report_above(-1);
    Model model;
    // Few keys, so that lists grow through many size classes and up to the
    // limit; the last offer of each key drives the next.
    const int keys = 1 + static_cast<int>(random() % 6);
    std::vector<int32_t> last(static_cast<size_t>(keys), 0);
    const int offers = 500 + static_cast<int>(random() % 6000);
    for (int i = 0; i < offers; ++i) {
      const auto k = static_cast<size_t>(random() % static_cast<unsigned>(keys));
      const int32_t offset = NextOffset(random, last[k] & 0xFFFFFF);
      if (offset <= 0xFFFFFF) last[k] = offset;
      const int key = static_cast<int>(k) * 97;
      ASSERT_EQ(store.Add("w", offset, key), model.Add(offset, key))
          << "round " << round << " offer " << i;
    }
    EXPECT_EQ(ListsOf(store), model.Kept()) << "round " << round;
    EXPECT_EQ(spill.spills, model.spills) << "round " << round;
    EXPECT_EQ(ListedKeys(store), KeysOf(model.Kept())) << "round " << round;
  }
}

TEST(PostingStoreListsTest, NextListVisitsExactlyTheNonEmptyLists) {
  // Keys at the edges of the 64-key words the store keeps its bits in.
  const std::vector<int> keys = {0, 1, 62, 63, 64, 65, 127, 128, 4095, 6767, 6768};
  std::mt19937 random(64);
  for (int round = 0; round < 200; ++round) {
    HeapAllocator heap;
    Console console(-1);
    PostingStore store(kReverseBuilder, heap, console);
    std::set<int> held;
    for (int step = 0; step < 30; ++step) {
      const int key = keys[random() % keys.size()];
      if (random() % 3 == 0) {
        store.Release(key);
        held.erase(key);
      } else {
        ASSERT_EQ(store.Add("w", step, key), 0);
        held.insert(key);
      }
      ASSERT_EQ(ListedKeys(store), held) << "round " << round << " step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Builders, PostingStoreDifferentialTest,
    ::testing::Values(Variant{&kForwardBuilder, false}, Variant{&kForwardBuilder, true},
                      Variant{&kReverseBuilder, false}, Variant{&kReverseBuilder, true}),
    [](const auto& info) {
      return std::string(info.param.values == &kForwardBuilder ? "Forward" : "Reverse") +
             (info.param.report ? "Reported" : "Quiet");
    });

}  // namespace
}  // namespace dix
