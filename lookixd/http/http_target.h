// What a request's target asks for: its path and its query parameters,
// percent-decoded, and what a typed query is (English, hanzi or pinyin).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dix::lookixd {

/// The longest query text, in bytes, after decoding.
inline constexpr size_t kMaxQueryBytes = 256;
/// The most parameters a target may carry.
inline constexpr size_t kMaxParameters = 16;

struct Target {
  std::string path;
  std::vector<std::pair<std::string, std::string>> parameters;

  /// The value of the first parameter `name`, or none.
  const std::string* Find(std::string_view name) const;
};

/// `target` ("/path?name=value&...", or in absolute form
/// "http://host/path?...", whose host is not looked at) decoded: "%XY"
/// and, in the query, "+" for a space. None when an escape is not two hex
/// digits, a decoded text is not UTF-8 or holds a NUL, the target is not a
/// path, or it has more than kMaxParameters parameters; then `fault`, when
/// given, says which.
std::optional<Target> ParseTarget(std::string_view target, std::string* fault = nullptr);

/// (The order is that of the names in answers.)
enum class QueryKind { kEnglish, kChinese, kPinyin };

/// What `query` (UTF-8) is: kChinese when it holds a CJK character,
/// kPinyin when it holds a letter with a tone mark or a syllable with a
/// tone number ("dian4"), kEnglish otherwise.
QueryKind KindOf(std::string_view query);

/// The name of `kind` in answers: "english", "chinese", "pinyin".
const char* KindName(QueryKind kind);

/// `text` with its ends trimmed of spaces and its inner runs of spaces
/// made one.
std::string NormalSpaces(std::string_view text);

}  // namespace dix::lookixd
