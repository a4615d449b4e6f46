/*
 * Turns search answers, suggestions, facts about the dictionaries and errors into JSON text. Each
 * document is appended to one string, with commas and brackets placed by hand and variable texts
 * passed through AppendJsonString. The entries of a search answer, its main ones and those of its
 * further groups alike, take one path, which reuses a line's JSON where it is at hand and makes it
 * otherwise. Each document ends with a newline.
 */
#include "lookixd/http/http_json.h"

#include <ctime>

#include "base/format.h"
#include "base/json_string.h"
#include "lookixd/line_memo.h"
#include "reader/entry_json.h"

namespace dix::lookixd {
namespace {

// Writes an object in two parts: the line's fields, left open, then the match. The first part is
// taken from the entry itself, else from the memo, else made here. The memo goes by offset alone,
// so entries that share one must come from the same dictionary; with a null memo nothing is looked
// up or kept.
void AppendEntry(std::string& out, const Entry& entry, LineMemo* lines) {
  using reader::EntryValue;
  // The senses as a learner reads them, beside the reading in marks; what
  // the line's bytes alone decide, then how it matched.
  static constexpr reader::JsonField kLineFields[] = {
      {"headword", EntryValue::kHeadword},
      {"reading", EntryValue::kReading},
      {"pinyin", EntryValue::kPinyin},
      {"senses", EntryValue::kSenses},
      {"pinyin_senses", EntryValue::kPinyinSenses},
      {"offset", EntryValue::kOffset},
  };
  static constexpr reader::JsonField kMatchField[] = {{"match", EntryValue::kMatch}};
  if (entry.json) {
    out += *entry.json;
  } else if (const std::optional<std::string_view> kept =
                 lines != nullptr ? lines->Find(entry.offset) : std::nullopt) {
    out += *kept;
  } else {
    const size_t start = out.size();
    reader::AppendEntryJson(out, entry, kLineFields);
    out.pop_back();  // the "}": the match follows
    // Kept without the closing brace, the form in which the branches above append it; entry.json
    // must have that form too.
    if (lines != nullptr) {
      lines->Keep(entry.offset, std::string_view(out).substr(start));
    }
  }
  // {"match":...} without its "{", after the line's fields.
  const size_t match = out.size();
  reader::AppendEntryJson(out, entry, kMatchField);
  // Overwrites the second object's opening brace, so {"offset":7 followed by {"match":...} becomes
  // {"offset":7,"match":...}. An index still holds after the string reallocates, where a pointer
  // would not.
  out[match] = ',';
}

void AppendStrings(std::string& out, const std::vector<std::string>& texts) {
  out.push_back('[');
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendJsonString(out, texts[i]);
  }
  out.push_back(']');
}

/// "results":[...],"more":...
void AppendResults(std::string& out, const std::vector<Entry>& entries, bool more,
                   LineMemo* lines) {
  out += "\"results\":[";
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendEntry(out, entries[i], lines);
  }
  out += more ? "],\"more\":true" : "],\"more\":false";
}

/// Room for what the kept lines of `entries` take, so the answer is not
/// copied again and again as it grows.
size_t KeptBytes(const std::vector<Entry>& entries) {
  size_t bytes = 0;
  // A line of 200 bytes counts as 232, the rest being for what is added after it. Entries without
  // one count nothing: this is an estimate, and the string still grows when it falls short.
  for (const Entry& entry : entries) bytes += entry.json ? entry.json->size() + 32 : 0;
  return bytes;
}

}  // namespace

std::string SearchJson(std::string_view query, const SearchAnswer& answer, LineMemo* lines) {
  size_t room = 256 + query.size() + KeptBytes(answer.entries);
  for (const SearchGroup& group : answer.also) room += KeptBytes(group.entries);
  std::string out;
  out.reserve(room);
  out += "{\"query\":";
  AppendJsonString(out, query);
  out += ",\"kind\":";
  AppendJsonString(out, KindName(answer.kind));
  out.push_back(',');
  AppendResults(out, answer.entries, answer.more, lines);
  out += ",\"suggestions\":";
  AppendStrings(out, answer.suggestions);
  // This field and "also" are left out when there is nothing to give, while "suggestions" is
  // written even when empty, as [].
  if (answer.simplified) {
    out += ",\"simplified\":";
    AppendJsonString(out, *answer.simplified);
  }
  if (!answer.also.empty()) {
    out += ",\"also\":[";
    for (size_t i = 0; i < answer.also.size(); ++i) {
      out += i > 0 ? ",{\"kind\":" : "{\"kind\":";
      AppendJsonString(out, KindName(answer.also[i].kind));
      out.push_back(',');
      AppendResults(out, answer.also[i].entries, answer.also[i].more, lines);
      out.push_back('}');
    }
    out.push_back(']');
  }
  out += "}\n";
  return out;
}

std::string SuggestionsJson(std::string_view query, const std::vector<std::string>& words) {
  std::string out = "{\"query\":";
  AppendJsonString(out, query);
  out += ",\"suggestions\":";
  AppendStrings(out, words);
  out += "}\n";
  return out;
}

std::string InfoJson(const SearchDatabases& dictionaries) {
  const SetFacts& facts = dictionaries.facts();
  std::string out = "{\"title\":";
  // A header with fewer than two strings yields empty texts, so both fields are present in any
  // case.
  AppendJsonString(out, facts.header.size() > 0 ? facts.header[0] : "");
  out += ",\"licence\":";
  AppendJsonString(out, facts.header.size() > 1 ? facts.header[1] : "");
  AppendFormat(out, ",\"entries\":%ld,\"loaded\":", {facts.entries});
  AppendJsonString(out, Rfc3339(facts.loaded));
  out += ",\"databases\":[";
  const std::vector<Database>& databases = dictionaries.databases();
  for (size_t i = 0; i < databases.size(); ++i) {
    out += i > 0 ? ",{\"name\":" : "{\"name\":";
    AppendJsonString(out, databases[i].name);
    out += ",\"description\":";
    AppendJsonString(out, databases[i].description);
    out.push_back('}');
  }
  out += "]}\n";
  return out;
}

std::string ErrorJson(int status, std::string_view message) {
  std::string out;
  // Status 414 with the message "too long" gives {"error":{"status":414,"message":"too long"}}.
  AppendFormat(out, "{\"error\":{\"status\":%d,\"message\":", {status});
  AppendJsonString(out, message);
  out += "}}\n";
  return out;
}

std::string Rfc3339(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  // The Z is a literal, true because gmtime_r breaks the time down in UTC. A four-digit year makes
  // 20 characters, well within the buffer.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace dix::lookixd
