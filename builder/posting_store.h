// The posting store: for every key, the list of entry offsets gathered so
// far, each list in a block of exactly its own size (3 bytes per offset).
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "builder/block_allocator.h"
#include "builder/builder_values.h"
#include "index_format/little_endian.h"

namespace dix {

class PostingStore;

/// Takes the whole store to disk when it cannot grow.
class SpillTarget {
 public:
  virtual ~SpillTarget() = default;
  /// Writes every list of `store` away and leaves the store empty.
  virtual void Spill(PostingStore& store) = 0;
};

class PostingStore {
 public:
  PostingStore(const BuilderValues& values, BlockAllocator& allocator, Console& console);
  ~PostingStore();
  PostingStore(const PostingStore&) = delete;
  PostingStore& operator=(const PostingStore&) = delete;

  /// Where the store goes when no block can be had; without one, running out
  /// of memory ends the run.
  void set_spill_target(SpillTarget* target) { spill_ = target; }
  /// Print a report line for every add to a list longer than `bytes`;
  /// nullopt prints none.
  void set_report_above(std::optional<int> bytes) { report_above_ = bytes; }

  /// Adds `offset` to the list of `key`. `text` names what is added in the
  /// report line: the keyword, or the hanzi's two bytes. Returns 0 when the
  /// offset is in the list afterwards, -1 when the store had to be spilled
  /// (no block, or the list would pass kScratchListBytes) and nothing was
  /// added.
  /// REQUIRES: 0 <= key < keys().
  int Add(std::string_view text, int32_t offset, int key) {
    Record& r = records_[static_cast<size_t>(key)];
    // The usual add, made here: an offset beyond the last of an ascending
    // list (so no repeat), with room for it in the block as it stands.
    const auto v = static_cast<uint32_t>(offset);
    if (r.length + kItemBytes <= r.room && r.ascending && v <= 0xFFFFFF &&
        v > Get24(r.block + r.length - kItemBytes) && !report_above_) {
      Put24(r.block + r.length, v);
      r.length += kItemBytes;
      return 0;
    }
    return AddAnyway(text, offset, key);
  }

  /// Add, made once more when it spilled. When the repeat fails too (not
  /// even the emptied store can take one offset) the run ends with
  /// "Not enough memory!".
  void Offer(std::string_view text, int32_t offset, int key) {
    if (Add(text, offset, key) == -1 && Add(text, offset, key) == -1) OutOfMemory();
  }

  int keys() const { return static_cast<int>(records_.size()); }
  /// The list of `key`, 3 bytes per offset, in order of first addition.
  std::span<const uint8_t> List(int key) const {
    const Record& r = records_[static_cast<size_t>(key)];
    return {r.block, static_cast<size_t>(r.length)};
  }
  /// The first key from `from` on whose list is not empty; keys() when
  /// there is none.
  int NextList(int from) const {
    auto word = static_cast<size_t>(from) / 64;
    if (word >= listed_.size()) return keys();
    uint64_t bits = listed_[word] & (~uint64_t{0} << (static_cast<unsigned>(from) % 64));
    while (bits == 0) {
      if (++word == listed_.size()) return keys();
      bits = listed_[word];
    }
    return static_cast<int>(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
  }
  /// Empties the list of `key` and gives its block back.
  void Release(int key);

 private:
  struct Record {
    int32_t length = 0;  // bytes
    // Up to this length the list grows in its block without asking the
    // allocator (BlockAllocator::GrowsInPlaceTo), and within the scratch
    // limit; 0 when every add goes through the allocator.
    uint16_t room = 0;
    // Every item is greater than the one before: true of every list the
    // scan builds, since it offers the lines in file order. Lets the
    // duplicate test look at the last item alone.
    bool ascending = true;
    uint8_t* block = nullptr;
  };

  bool Contains(const Record& record, int32_t offset) const;
  int AddAnyway(std::string_view text, int32_t offset, int key);
  int SpillAndFail();
  [[noreturn]] static void OutOfMemory();

  const BuilderValues& values_;
  BlockAllocator& allocator_;
  Console& console_;
  SpillTarget* spill_ = nullptr;
  std::optional<int> report_above_;
  std::vector<Record> records_;
  // A bit per key, set while its list is not empty: a spill of a nearly
  // empty store visits its few lists, not every key.
  std::vector<uint64_t> listed_;
};

}  // namespace dix
