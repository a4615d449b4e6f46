// A found line as a JSON object: the one writer of LOOKIX --json and the
// HTTP API, each naming the fields it shows, in its order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dix::reader {

/// A line found, its parts in UTF-8.
struct TextEntry {
  uint32_t offset = 0;  ///< where the line starts in the dictionary
  /// How it matched: "equal", "prefix" or "contains" (its headword, for
  /// zh-en); "sense" (a sense is the query) or "keyword" (for en-zh).
  std::string_view match;
  std::string headword;
  std::string reading;  ///< as the dictionary writes it
  std::vector<std::string> senses;
};

/// What a field of the object holds.
enum class EntryValue {
  kOffset,
  kHeadword,
  kReading,
  kPinyin,  ///< the reading in tone marks
  kSenses,
  kPinyinSenses,  ///< the senses, their cross-references' readings in marks
  kMatch,
};

struct JsonField {
  const char* name;
  EntryValue value;
};

/// Appends `entry` to `out` as a JSON object of `fields`, in their order.
void AppendEntryJson(std::string& out, const TextEntry& entry, std::span<const JsonField> fields);

}  // namespace dix::reader
