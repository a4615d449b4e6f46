#include "lookixd/dict/response_writer.h"

#include <algorithm>

#include "base/utf8.h"

namespace dix::lookixd {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kFoldIndent = "  ";

/// Where to cut `text` so that the first part has at most `limit` bytes:
/// after the last space or "/" in the second half of that, else before the
/// UTF-8 character that would cross the limit.
size_t FoldPoint(std::string_view text, size_t limit) {
  for (size_t i = limit; i > limit / 2; --i) {
    if (text[i - 1] == ' ' || text[i - 1] == '/') return i;
  }
  size_t cut = limit;
  while (cut > 0 && IsUtf8Continuation(text[cut])) --cut;
  return cut > 0 ? cut : limit;
}

}  // namespace

void ResponseWriter::Status(std::string_view text) {
  out_.append(text);
  out_.append(kLineEnd);
}

void ResponseWriter::Put(std::string_view indent, std::string_view text) {
  if (indent.empty() && !text.empty() && text[0] == '.') out_.push_back('.');
  out_.append(indent);
  out_.append(text);
  out_.append(kLineEnd);
}

void ResponseWriter::TextLine(std::string_view text) {
  // A line end inside a line would end it early, and could make a line of
  // its own that reads as the end of the body.
  std::string flat;
  // One pass over the bytes: find_first_of would search the set for each.
  const bool line_end =
      std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
  if (line_end) {
    flat.assign(text);
    for (char& c : flat) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    text = flat;
  }
  std::string_view indent;
  while (indent.size() + text.size() > kMaxTextLine) {
    const size_t cut = FoldPoint(text, kMaxTextLine - indent.size());
    Put(indent, text.substr(0, cut));
    text.remove_prefix(cut);
    indent = kFoldIndent;
  }
  Put(indent, text);
}

void ResponseWriter::EndText() {
  out_.append(".");
  out_.append(kLineEnd);
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

}  // namespace dix::lookixd
