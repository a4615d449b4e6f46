// The layout of a final index file: the offset table (biased), the slots of
// keys 0 .. keys-1 back to back, and the trailer notice. In the reverse
// layout each slot starts with the key's 3-byte first-entry value.
#pragma once

#include <cstdint>
#include <span>

#include "common/builder_values.h"
#include "common/offset_table.h"
#include "common/output_file.h"
#include "common/posting_store.h"

namespace dix {

class FinalIndexWriter {
 public:
  FinalIndexWriter(const BuilderValues& values, OutputFile& out, OffsetTable& table);

  /// Writes the table as it stands, as a placeholder.
  void Begin();
  /// Writes the slot of `key`: its first-entry value where the layout has
  /// one, then `list`. REQUIRES: keys in order 0, 1, ..., keys-1.
  void Slot(int key, int32_t first_entry, std::span<const uint8_t> list);
  /// Writes the trailer notice and the finished table.
  void End();

  /// Longest list written, in bytes, and the first key that has it.
  int32_t longest() const { return longest_; }
  int longest_key() const { return longest_key_; }

 private:
  const BuilderValues& values_;
  OutputFile& out_;
  OffsetTable& table_;
  int32_t longest_ = 0;
  int longest_key_ = 0;
};

/// Writes the final index straight from `store` (a run that never spilled)
/// and prints the MAXLEN summary. `first_entries` holds one value per key
/// for the reverse layout and is null for the forward one.
void WriteDirect(PostingStore& store, const int32_t* first_entries, FinalIndexWriter& writer,
                 Console& console);

}  // namespace dix
