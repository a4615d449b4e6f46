/*
 * Splits a GB2312 dictionary line into its fields, converts each to UTF-8 and writes them out as
 * one JSON object with a line feed.
 */
#include "lookix/json_line.h"

#include "reader/entry_fields.h"
#include "reader/entry_json.h"
#include "reader/text_conversion.h"

namespace dix::lookix {

std::string JsonLine(uint32_t offset, std::string_view line, bool marks) {
  using reader::EntryValue;
  // The two tables share their keys, so a script reads the same object with or without marks.
  static constexpr reader::JsonField kPlain[] = {
      {"offset", EntryValue::kOffset},
      {"headword", EntryValue::kHeadword},
      {"reading", EntryValue::kReading},
      {"senses", EntryValue::kSenses},
  };
  // With marks the reading and the senses' cross-references in tone marks.
  static constexpr reader::JsonField kMarked[] = {
      {"offset", EntryValue::kOffset},
      {"headword", EntryValue::kHeadword},
      {"reading", EntryValue::kPinyin},
      {"senses", EntryValue::kPinyinSenses},
  };
  const reader::EntryFields fields = reader::SplitEntry(line);
  reader::Utf8Writer utf8;
  reader::TextEntry entry;
  entry.offset = offset;
  utf8.Append(fields.headword, entry.headword);
  utf8.Append(fields.reading, entry.reading);
  // Each sense gets its own string, in the order of the line.
  for (std::string_view sense : fields.senses) utf8.Append(sense, entry.senses.emplace_back());
  std::string out;
  // The entry holds the reading as the dictionary spells it either way; the table chosen here asks
  // for the tone marks.
  reader::AppendEntryJson(out, entry, marks ? std::span(kMarked) : std::span(kPlain));
  out.push_back('\n');
  return out;
}

}  // namespace dix::lookix
