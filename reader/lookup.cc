/*
 * Runs a lookup from query to whole lines: StartLookup picks the cursor's search, and Collect
 * pulls lines through NextLine, fetching from the dictionary window whatever a result left out.
 * The cursor carries the state between these steps, so a lookup must be started before lines are
 * taken. The keyword functions stand apart: MakeKeywordSet reads the dictionary once, and Suggest
 * then needs only the set.
 */
#include "reader/lookup.h"

#include <algorithm>

#include "base/format.h"
#include "index_format/keywords.h"
#include "index_format/lower_case.h"
#include "reader/dictionary_copy.h"
#include "reader/reader_messages.h"

namespace dix::reader {
int StartLookup(Cursor& cursor, const LookupQuery& query) {
  switch (query.kind) {
    case LookupQuery::Kind::kWords:
      return cursor.FindWords(query.text, query.word_limit, query.flags);
    case LookupQuery::Kind::kHanzi:
      return cursor.FindHanzi(query.text, query.flags);
    case LookupQuery::Kind::kPinyin:
      // Without a table the case falls out to the misuse failure below, before anything is
      // dereferenced.
      if (query.pinyin == nullptr) break;
      return cursor.FindPinyin(*query.pinyin, query.text, query.flags);
  }
  return cursor.Fail(DIX_EMISUSE, msg::kMisuse);
}

int NextLine(Cursor& cursor, dix_line& line) {
  return cursor.result_set().Next(line);
}

int Lookup(Cursor& cursor, const LookupQuery& query, size_t most, std::vector<Found>& found,
           bool& more) {
  more = false;
  if (const int code = StartLookup(cursor, query)) return code;
  return Collect(cursor, most, found, more);
}

int Collect(Cursor& cursor, size_t most, std::vector<Found>& found, bool& more) {
  more = false;
  // Lines are appended after whatever the caller already has; every failure cuts back to this
  // size, so no partial answer stays behind.
  const size_t before = found.size();
  dix_line line;
  int code;
  while ((code = NextLine(cursor, line)) == DIX_ROW) {
    // The limit is tested only once a further line has arrived, so `more` is true just when one
    // exists. With `most` 2, the third row sets it and is dropped; exactly two rows end in
    // DIX_DONE and leave it false.
    if (most > 0 && found.size() - before == most) {
      more = true;
      return DIX_OK;
    }
    Found& one = found.emplace_back();
    one.offset = line.offset;
    one.group = line.group;
    one.line.assign(line.bytes, line.available);
    // The rest of a line longer than a result hands out.
    for (uint32_t at = line.offset + line.available; at < line.offset + line.length;) {
      const uint32_t want = std::min(line.offset + line.length - at, DictionaryWindow::kNearBytes);
      const std::string_view bytes = cursor.window().Bytes(at, want);
      // An empty read counts as a failure too, since `at` would not advance and the loop would
      // never end.
      if (cursor.window().read_failed() || bytes.empty()) {
        found.resize(before);
        return cursor.ReadFailure();
      }
      one.line.append(bytes);
      at += static_cast<uint32_t>(bytes.size());
    }
  }
  if (code != DIX_DONE) found.resize(before);
  return code == DIX_DONE ? DIX_OK : code;
}

int MakeKeywordSet(Cursor& cursor, int word_limit, std::optional<KeywordSet>& set) {
  set.reset();
  if (word_limit < 1 || word_limit > kLargestWordLimit) {
    return cursor.Fail(DIX_EMISUSE, Format(msg::kBadWordLimit, word_limit));
  }
  DictionaryCopy copy;
  if (const int code = copy.Read(cursor)) return code;
  set.emplace(copy.bytes(), word_limit);
  return DIX_OK;
}

int Suggest(const KeywordSet& set, std::string_view word, int kind, std::vector<uint32_t>& found) {
  if (word.empty() || word.size() > 255) return DIX_EQUERY;
  std::string lower(word);
  for (char& c : lower) {
    c = LowerAscii(c);
    // The word is checked whole before `found` is touched, which keeps it unchanged on DIX_EQUERY.
    if (c < 'a' || c > 'z') return DIX_EQUERY;
  }
  switch (kind) {
    case DIX_SUGGEST_EXACT:
      // A word that is no keyword still gives DIX_OK, with nothing appended.
      if (const long i = set.Find(lower); i >= 0) found.push_back(static_cast<uint32_t>(i));
      return DIX_OK;
    case DIX_SUGGEST_PREFIX:
      set.Prefix(lower, found);
      return DIX_OK;
    case DIX_SUGGEST_NEAR:
      set.Near(lower, found);
      return DIX_OK;
  }
  return DIX_EMISUSE;
}

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace dix::reader
