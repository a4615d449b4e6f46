/*
 * Cuts one dictionary line into headword, reading and senses by scanning for "[" and "/" from left
 * to right. The parts are views into the caller's line, so they last only as long as its bytes.
 * Byte searches are enough, since GB2312 uses no ASCII bytes inside its two-byte characters.
 */
#include "reader/entry_fields.h"

#include "index_format/lookup_headword.h"

namespace dix::reader {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

EntryFields SplitEntry(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  EntryFields fields;
  const std::string_view headword = LookupHeadword(line);
  fields.headword = Trim(headword);
  std::string_view rest = line.substr(headword.size());
  const size_t open = rest.find('[');
  const size_t slash = rest.find('/');
  // A bracket after the first slash belongs to a sense: "X /a [b]/" has no reading. With no slash,
  // npos compares greater, so the bracket still counts.
  if (open != std::string_view::npos && open < slash) {
    const size_t close = rest.find(']', open);
    fields.reading =
        Trim(rest.substr(open + 1, close == std::string_view::npos ? close : close - open - 1));
    // Without a "]", the reading took everything left, so no senses follow.
    rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
  }
  const size_t first = rest.find('/');
  if (first == std::string_view::npos) return fields;
  rest.remove_prefix(first + 1);
  // One allocation for the senses of most lines.
  fields.senses.reserve(8);
  while (!rest.empty()) {
    const size_t end = rest.find('/');
    const std::string_view sense = Trim(rest.substr(0, end));
    if (!sense.empty()) fields.senses.push_back(sense);
    // A last sense lacking its closing slash is kept.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return fields;
}

}  // namespace dix::reader
