#include "lookix/json_line.h"

#include <vector>

#include "common/format.h"
#include "reader/headword.h"
#include "reader/text_conversion.h"

namespace dix::lookix {
namespace {

// `text` (GB2312) as a JSON string in UTF-8.
void AppendString(std::string& out, std::string_view text, reader::Utf8Writer& utf8,
                  std::string& scratch) {
  scratch.clear();
  utf8.Append(text, scratch);
  out.push_back('"');
  for (char c : scratch) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      AppendFormat(out, "\\u%04X", {static_cast<unsigned>(u)});
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string JsonLine(uint32_t offset, std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  const std::string_view headword = line.substr(0, reader::HeadwordLength(line));
  std::string_view rest = line.substr(headword.size());
  std::string_view reading;
  const size_t open = rest.find('[');
  const size_t slash = rest.find('/');
  if (open != std::string_view::npos && open < slash) {
    const size_t close = rest.find(']', open);
    reading = rest.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
    rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
  }
  // The senses stand between slashes; what comes before the first is none.
  std::vector<std::string_view> senses;
  const size_t first = rest.find('/');
  if (first != std::string_view::npos) {
    rest.remove_prefix(first + 1);
    while (!rest.empty()) {
      const size_t end = rest.find('/');
      std::string_view sense = Trim(rest.substr(0, end));
      if (!sense.empty()) senses.push_back(sense);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }

  reader::Utf8Writer utf8;
  std::string scratch;
  std::string out;
  AppendFormat(out, "{\"offset\":%ld,\"headword\":", {static_cast<long>(offset)});
  AppendString(out, Trim(headword), utf8, scratch);
  out += ",\"reading\":";
  AppendString(out, Trim(reading), utf8, scratch);
  out += ",\"senses\":[";
  for (size_t i = 0; i < senses.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendString(out, senses[i], utf8, scratch);
  }
  out += "]}\n";
  return out;
}

}  // namespace dix::lookix
