#include "lookix/json_line.h"

#include "base/format.h"
#include "base/json_string.h"
#include "reader/entry_fields.h"
#include "reader/text_conversion.h"
#include "reader/tone_marks.h"

namespace dix::lookix {
namespace {

// `text` (GB2312) as a JSON string in UTF-8, perhaps marked by `mark`.
void AppendString(std::string& out, std::string_view text, reader::Utf8Writer& utf8,
                  std::string& scratch, std::string (*mark)(std::string_view) = nullptr) {
  scratch.clear();
  utf8.Append(text, scratch);
  AppendJsonString(out, mark != nullptr ? mark(scratch) : scratch);
}

}  // namespace

std::string JsonLine(uint32_t offset, std::string_view line, bool marks) {
  const reader::EntryFields fields = reader::SplitEntry(line);
  reader::Utf8Writer utf8;
  std::string scratch;
  std::string out;
  AppendFormat(out, "{\"offset\":%ld,\"headword\":", {static_cast<long>(offset)});
  AppendString(out, fields.headword, utf8, scratch);
  out += ",\"reading\":";
  AppendString(out, fields.reading, utf8, scratch, marks ? reader::ToneMarks : nullptr);
  out += ",\"senses\":[";
  for (size_t i = 0; i < fields.senses.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendString(out, fields.senses[i], utf8, scratch,
                 marks ? reader::BracketedToneMarks : nullptr);
  }
  out += "]}\n";
  return out;
}

}  // namespace dix::lookix
