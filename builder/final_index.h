// The layout of a final index file: the offset table (biased), the slots of
// keys 0 .. keys-1 back to back, and the trailer notice. In the reverse
// layout each slot starts with the key's 3-byte first-entry value. The index
// is written front to back in one pass, table first, so that a pipe or a
// device takes it as well as a file: the length of every list is known
// before the table is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "base/output_file.h"
#include "builder/builder_values.h"
#include "builder/offset_table.h"
#include "builder/posting_store.h"

namespace dix {

class FinalIndexWriter {
 public:
  FinalIndexWriter(const BuilderValues& values, OutputFile& out, OffsetTable& table);

  /// Lays out the slot of `key` for a list of `list_bytes`; also keeps the
  /// longest list and the first key that has it. REQUIRES: keys in order
  /// 0, 1, ..., keys-1, all before Begin.
  void Plan(int key, size_t list_bytes) {
    if (key == 0) next_ = table_bytes_;
    table_[key] = next_ + kOffsetBias;
    next_ += static_cast<uint32_t>(field_bytes_ + list_bytes);
    const auto length = static_cast<int32_t>(list_bytes);
    if (length > longest_) {
      longest_ = length;
      longest_key_ = key;
    }
  }
  /// Writes the table of the planned slots.
  void Begin();
  /// The list length planned for `key`.
  size_t planned(int key) const {
    const uint32_t end = key + 1 < keys_ ? table_[key + 1] - kOffsetBias : next_;
    return end - (table_[key] - kOffsetBias) - field_bytes_;
  }
  /// Writes the slot of `key`: its first-entry value where the layout has
  /// one, then `list`. REQUIRES: keys in order 0, 1, ..., keys-1, each list
  /// of its planned length.
  void Slot(int key, int32_t first_entry, std::span<const uint8_t> list) {
    // The table already promised this length; anything else is a broken index.
    if (list.size() != planned(key)) std::abort();
    if (field_bytes_ != 0) out_.PutOffset(static_cast<uint32_t>(first_entry));
    if (!list.empty()) out_.Put(list.data(), list.size());
  }
  /// Writes the trailer notice, and everything still buffered.
  void End();

  /// Longest list planned, in bytes, and the first key that has it.
  int32_t longest() const { return longest_; }
  int longest_key() const { return longest_key_; }

 private:
  const BuilderValues& values_;
  OutputFile& out_;
  OffsetTable& table_;
  // Taken from the layout once: a run plans and writes every key.
  const int keys_;
  const uint32_t table_bytes_;
  const size_t field_bytes_;  // before each list: the first-entry field, or nothing
  uint32_t next_ = 0;         // where the next planned slot begins
  int32_t longest_ = 0;
  int longest_key_ = 0;
};

/// Writes the final index straight from `store` (a run that never spilled)
/// and prints the MAXLEN summary. `first_entries` holds one value per key
/// for the reverse layout and is null for the forward one.
void WriteDirect(PostingStore& store, const int32_t* first_entries, FinalIndexWriter& writer,
                 Console& console);

}  // namespace dix
