#include "fuzz/message_match.h"

#include <cstring>
#include <vector>

namespace dix::fuzz {
namespace {

// No message is longer than this, with its arguments; only the tail of a
// long output needs matching.
constexpr size_t kLongestMessage = 4096;

// `format` split at its conversions: the literal pieces between them.
std::vector<std::string_view> Pieces(std::string_view format) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    pieces.push_back(format.substr(start, i - start));
    size_t j = i + 1;
    while (j < format.size() && std::strchr("0123456789-+ .l", format[j]) != nullptr) ++j;
    i = j;  // the conversion letter
    start = j + 1;
  }
  pieces.push_back(start <= format.size() ? format.substr(start) : std::string_view());
  return pieces;
}

// Whether `text` is pieces[k..] joined by runs of any bytes, the first piece
// anywhere (the text may have anything before it).
bool MatchFrom(std::string_view text, const std::vector<std::string_view>& pieces, size_t k) {
  if (k + 1 == pieces.size()) {
    return text.size() >= pieces[k].size() &&
           text.substr(text.size() - pieces[k].size()) == pieces[k];
  }
  for (size_t at = text.find(pieces[k]); at != std::string_view::npos;
       at = text.find(pieces[k], at + 1)) {
    if (MatchFrom(text.substr(at + pieces[k].size()), pieces, k + 1)) return true;
  }
  return false;
}

}  // namespace

bool EndsWithFormat(std::string_view text, std::string_view format) {
  if (text.size() > kLongestMessage) text.remove_prefix(text.size() - kLongestMessage);
  return MatchFrom(text, Pieces(format), 0);
}

bool EndsWithAnyFormat(std::string_view text, std::initializer_list<const char*> formats) {
  for (const char* format : formats) {
    if (EndsWithFormat(text, format)) return true;
  }
  return false;
}

}  // namespace dix::fuzz
