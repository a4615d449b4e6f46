// The layout of the two final index files, as every reader and writer of
// them needs it: the dictionary they point into, the offset table, the
// slots and the trailer notice. Standard library only, so the builders can
// use it.
#pragma once

#include <cstdint>
#include <string>

namespace dix {

/// Dictionary read when none is named.
inline constexpr const char* kDefaultDictionary = "NUVRA.DIC";

/// Dictionary offsets are stored in three bytes: the largest dictionary.
inline constexpr uint32_t kLargestDictionary = 0xFFFFFF;

/// Added to every offset-table entry of a final index (never to those of a
/// temporary index file). Readers subtract it.
inline constexpr uint32_t kOffsetBias = 0x19980000u;

/// Bytes per posting-list item: an entry offset's low three bytes.
inline constexpr int kItemBytes = 3;

/// Longest list a final index holds for one key, in bytes.
inline constexpr int kJoinBufferBytes = 8096;

enum class IndexKind { kForward, kReverse };

struct IndexLayout {
  IndexKind kind;
  const char* default_index;  ///< index file written when none is named
  int keys;                   ///< posting lists, numbered 0 .. keys-1
  /// The builder's line buffer: one read of the dictionary takes at most
  /// line_buffer-1 bytes, stopping after a line feed; a longer line is read
  /// in pieces of that size, each handled as a line of its own.
  int line_buffer;
  /// Each final slot starts with the 3-byte first-entry value of its key.
  bool first_entry_field;
  /// The final table's last entry marks the end of the last slot; without it
  /// the last entry marks nothing and is 0.
  bool table_end_entry;

  bool reverse() const { return kind == IndexKind::kReverse; }
  int table_entries() const { return keys + 1; }
  int table_bytes() const { return 4 * table_entries(); }
  /// The most bytes one read of the dictionary takes.
  constexpr int read_bytes() const { return line_buffer - 1; }
  /// "WORDIX.DIC" followed by the rights notice; written after the last slot.
  std::string trailer_notice() const {
    return std::string(default_index) + " Copyright (C) 1998. All rights reserved.";
  }
};

/// The forward index (WORDIX): keys are word hashes.
inline constexpr IndexLayout kForwardLayout = {
    .kind = IndexKind::kForward,
    .default_index = "WORDIX.DIC",
    .keys = 9999,
    .line_buffer = 1024,
    .first_entry_field = false,
    .table_end_entry = true,
};

/// The reverse index (HANZIX): keys are hanzi slots.
inline constexpr IndexLayout kReverseLayout = {
    .kind = IndexKind::kReverse,
    .default_index = "HANZIX.DIC",
    .keys = 6769,
    .line_buffer = 2048,
    .first_entry_field = true,
    .table_end_entry = false,
};

/// The layout of the other kind of index.
inline const IndexLayout& OtherLayout(const IndexLayout& layout) {
  return layout.reverse() ? kForwardLayout : kReverseLayout;
}

}  // namespace dix
