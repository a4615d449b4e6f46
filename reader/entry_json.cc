/*
 * Appends one entry to a string as a JSON object. The caller's field list decides which members
 * appear, under which names and in what order; a field listed twice is written twice. Text already
 * in the output stays, so objects can be built up inside a larger document.
 */
#include "reader/entry_json.h"

#include "base/format.h"
#include "base/json_string.h"
#include "reader/tone_marks.h"

namespace dix::reader {
namespace {

// Writes the senses as an array, "[]" when there are none; `marks` passes each through
// BracketedToneMarks before it is quoted.
void AppendSenses(std::string& out, const std::vector<std::string>& senses, bool marks) {
  out.push_back('[');
  for (size_t i = 0; i < senses.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendJsonString(out, marks ? BracketedToneMarks(senses[i]) : senses[i]);
  }
  out.push_back(']');
}

}  // namespace

void AppendEntryJson(std::string& out, const TextEntry& entry, std::span<const JsonField> fields) {
  out.push_back('{');
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendJsonString(out, fields[i].name);
    out.push_back(':');
    // The name and colon are already out, so each case must append exactly one JSON value.
    switch (fields[i].value) {
      case EntryValue::kOffset:
        AppendFormat(out, "%ld", {static_cast<long>(entry.offset)});
        break;
      case EntryValue::kHeadword:
        AppendJsonString(out, entry.headword);
        break;
      case EntryValue::kReading:
        AppendJsonString(out, entry.reading);
        break;
      case EntryValue::kPinyin:
        // Derived from the same reading that kReading writes unchanged.
        AppendJsonString(out, ToneMarks(entry.reading));
        break;
      case EntryValue::kSenses:
        AppendSenses(out, entry.senses, false);
        break;
      case EntryValue::kPinyinSenses:
        AppendSenses(out, entry.senses, true);
        break;
      case EntryValue::kMatch:
        AppendJsonString(out, entry.match);
        break;
    }
  }
  out.push_back('}');
}

}  // namespace dix::reader
