// The values in which the forward builder (WORDIX) and the reverse builder
// (HANZIX) differ. The shared machinery reads everything builder-specific from
// one of the two tables below; it never asks which builder it is running.
// What a reader needs as well, the layout, is in index_format/layout.h.
#pragma once

#include <cstdint>
#include <string>

#include "index_format/layout.h"

namespace dix {

/// Longest posting list the store keeps for one key, in bytes.
inline constexpr int kScratchListBytes = 4000;

/// The spill that brings the count of temporary index files to this ends the run.
inline constexpr int kMaxTemporaryFiles = 99;

/// A builder: the layout of the index it writes, and how it behaves and
/// speaks where the two builders differ.
struct BuilderValues : IndexLayout {
  const char* name = nullptr;  ///< program name, first word of its messages

  /// An offset already in the list is stored again in a new block instead of
  /// being answered at once (so it can spill the store).
  bool duplicate_stores_again = false;
  /// The report line names the keyword (forward) or the hanzi's two bytes.
  bool report_names_keyword = false;

  const char* too_many_message = nullptr;
  const char* overflow_message = nullptr;  ///< takes the key's QWM code when overflow_names_qwm
  bool overflow_names_qwm = false;
  const char* join_report = nullptr;  ///< takes the longest list, then its key
  /// The join's report comes before the trailer and table are written.
  bool join_report_first = false;

  /// Name of temporary index file `number`: the program's name and the
  /// number in three digits (WORDIX.000, HANZIX.012).
  std::string temporary_name(int number) const;
};
extern const BuilderValues kForwardBuilder;
extern const BuilderValues kReverseBuilder;

}  // namespace dix
