// The values in which the forward builder (WORDIX) and the reverse builder
// (HANZIX) differ. The shared machinery reads everything builder-specific from
// one of the two tables below; it never asks which builder it is running.
#pragma once

#include <cstdint>
#include <string>

namespace dix {

/// Dictionary read when none is named.
inline constexpr const char* kDefaultDictionary = "NUVRA.DIC";

/// Added to every offset-table entry of a final index (never to those of a
/// temporary index file). Readers subtract it.
inline constexpr uint32_t kOffsetBias = 0x19980000u;

/// Longest posting list the store keeps for one key, in bytes.
inline constexpr int kScratchListBytes = 4000;

/// Longest list the join can assemble for one key, in bytes.
inline constexpr int kJoinBufferBytes = 8096;

/// The spill that brings the count of temporary index files to this ends the run.
inline constexpr int kMaxTemporaryFiles = 99;

/// Dictionary offsets are stored in three bytes.
inline constexpr uint32_t kLargestDictionary = 0xFFFFFF;

/// Bytes per posting-list item.
inline constexpr int kItemBytes = 3;

struct BuilderValues {
  const char* name;           ///< program name, first word of its messages
  const char* default_index;  ///< index file written when none is named
  int keys;                   ///< posting lists, numbered 0 .. keys-1
  int line_buffer;            ///< one read takes at most line_buffer-1 bytes

  /// Each final slot starts with the 3-byte first-entry value of its key.
  bool first_entry_field;
  /// The final table's last entry marks the end of the last slot; without it
  /// the last entry marks nothing and is 0.
  bool table_end_entry;
  /// An offset already in the list is stored again in a new block instead of
  /// being answered at once (so it can spill the store).
  bool duplicate_stores_again;
  /// The report line names the keyword (forward) or the hanzi's two bytes.
  bool report_names_keyword;

  const char* temporary_pattern;  ///< printf pattern of temporary index files
  const char* too_many_message;
  const char* overflow_message;  ///< takes the key's QWM code when overflow_names_qwm
  bool overflow_names_qwm;
  const char* join_report;  ///< takes the longest list, then its key
  /// The join's report comes before the trailer and table are written.
  bool join_report_first;

  int table_entries() const { return keys + 1; }
  int table_bytes() const { return 4 * table_entries(); }
  /// "WORDIX.DIC" followed by the rights notice; written after the last slot.
  std::string trailer_notice() const;
  /// Name of temporary index file `number`.
  std::string temporary_name(int number) const;
};

extern const BuilderValues kForwardBuilder;
extern const BuilderValues kReverseBuilder;

}  // namespace dix
