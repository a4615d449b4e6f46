/*
 * Turns a request's raw target into a decoded path with name and value pairs, and tells English,
 * Chinese and pinyin queries apart by their characters alone. ParseTarget reduces an absolute-form
 * target to its path and query, splits that at its separators and only then decodes the pieces, so
 * that an escaped "&" or "=" stays inside its name or value. KindOf expects text already decoded.
 */
#include "lookixd/http/http_target.h"

#include <algorithm>
#include <cctype>

#include "base/utf8.h"
#include "index_format/lower_case.h"

namespace dix::lookixd {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// `text` percent-decoded ("+" a space when `plus_is_space`); none on a
/// bad escape, a NUL or bytes that are not UTF-8.
std::optional<std::string> Decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // A digit past the end counts as a bad one, so "%4" at the end fails; "%41" gives 4 * 16 + 1
      // = 65, "A".
      const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high < 0 || low < 0) return std::nullopt;
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else if (text[i] == '+' && plus_is_space) {
      out.push_back(' ');
    } else {
      out.push_back(text[i]);
    }
  }
  // Checked on the whole result, since one character may be spread over several escapes:
  // "%E4%B8%AD" is the three bytes of 中.
  if (out.find('\0') != std::string::npos || !IsUtf8(out)) return std::nullopt;
  return out;
}

/// Calls `take(code point)` for each character of valid UTF-8 `text`.
template <class Take>
void ForEachCodePoint(std::string_view text, Take take) {
  for (size_t at = 0; at < text.size();) {
    const char32_t c = NextUtf8(text, at);
    if (c == kNotUtf8) return;
    take(c);
  }
}

// The last range is CJK punctuation, so "。" (U+3002) alone makes a query Chinese.
bool IsCjk(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF) ||
         (c >= 0x3000 && c <= 0x303F);
}

/// A Latin letter with a diacritic, as pinyin's tone marks and ü are.
bool IsMarkedLatin(char32_t c) {
  // U+00D7 and U+00F7 are the signs × and ÷, which sit among the letters.
  return (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1EFF);
}

/// The origin form ("/path?query") of an absolute-form `target`
/// ("http://host:port/path?query"; "/" for an empty path); any other
/// target as it is.
std::string OriginForm(std::string_view target) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (target.size() < scheme.size()) continue;
    if (!SameIgnoringAsciiCase(target.substr(0, scheme.size()), scheme)) continue;
    const std::string_view rest = target.substr(scheme.size());
    const size_t path = rest.find_first_of("/?#");
    if (path == std::string_view::npos) return "/";
    return std::string(rest[path] == '/' ? "" : "/") + std::string(rest.substr(path));
  }
  return std::string(target);
}

}  // namespace

// The pointer is into `parameters` and holds until they change. A parameter given without "=" is
// found with an empty value, not as null.
const std::string* Target::Find(std::string_view name) const {
  for (const auto& [key, value] : parameters) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::optional<Target> ParseTarget(std::string_view target, std::string* fault) {
  auto fail = [&](std::string why) -> std::optional<Target> {
    if (fault != nullptr) *fault = std::move(why);
    return std::nullopt;
  };
  const std::string_view invalid =
      "the request target is not a valid path and query (percent-encoding, UTF-8)";
  // `target` views this string from the next line on, so it must live until the last piece is
  // decoded.
  const std::string origin_form = OriginForm(target);
  target = origin_form;
  if (target.empty() || target.front() != '/') return fail(std::string(invalid));
  const size_t question = target.find('?');
  std::optional<std::string> path = Decode(target.substr(0, question), false);
  if (!path) return fail(std::string(invalid));
  Target out;
  out.path = std::move(*path);
  if (question == std::string_view::npos) return out;
  std::string_view query = target.substr(question + 1);
  // A fragment is the client's; one that reaches the server is left out.
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // Empty pairs, as in "a=1&&b=2", are skipped and do not count towards the limit.
    if (pair.empty()) continue;
    if (out.parameters.size() == kMaxParameters) {
      return fail("the request target has more than " + std::to_string(kMaxParameters) +
                  " query parameters");
    }
    // Only the first "=" divides: "a=b=c" is "a" with the value "b=c".
    const size_t equals = pair.find('=');
    std::optional<std::string> name = Decode(pair.substr(0, equals), true);
    std::optional<std::string> value = Decode(
        equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
    if (!name || !value) return fail(std::string(invalid));
    out.parameters.emplace_back(std::move(*name), std::move(*value));
  }
  return out;
}

QueryKind KindOf(std::string_view query) {
  bool cjk = false;
  bool marked = false;
  ForEachCodePoint(query, [&](char32_t c) {
    cjk = cjk || IsCjk(c);
    marked = marked || IsMarkedLatin(c);
  });
  if (cjk) return QueryKind::kChinese;
  if (marked) return QueryKind::kPinyin;
  // "dian4", "lu:4": a letter or a colon, then a tone number.
  for (size_t i = 1; i < query.size(); ++i) {
    const char c = query[i];
    const char before = query[i - 1];
    const bool letter = (before >= 'a' && before <= 'z') || (before >= 'A' && before <= 'Z');
    // A tone number stands alone: in "b12" the 1 has a digit after it and the 2 has one before it,
    // so the query stays English.
    if (c >= '1' && c <= '5' && (letter || before == ':') &&
        (i + 1 == query.size() || query[i + 1] < '0' || query[i + 1] > '9')) {
      return QueryKind::kPinyin;
    }
  }
  return QueryKind::kEnglish;
}

const char* KindName(QueryKind kind) {
  // Indexed by the enum's value: a new QueryKind needs its name at the same place.
  static constexpr const char* kNames[] = {"english", "chinese", "pinyin"};
  return kNames[static_cast<int>(kind)];
}

std::string NormalSpaces(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (space) {
      // Leading spaces find `out` empty and are dropped; a run adds one space, so at most one is
      // left to take off the end.
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace dix::lookixd
