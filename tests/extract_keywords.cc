#include "tests/extract_keywords.h"

#include <algorithm>

#include "index_format/keywords.h"

namespace dix::test {

void ExtractKeywordsWith(MaskLanes lanes, const char* text, int length, int word_limit,
                         std::vector<std::string>& keywords, int readable) {
  // The list lower-cases what it reads: a capital becomes a byte that is no
  // letter, no end of a sense and no "]", as a capital is in a lower-cased
  // line.
  std::vector<char> copy(text, text + std::max(readable, length + 1));
  std::replace_if(
      copy.begin(), copy.end(), [](char c) { return c >= 'A' && c <= 'Z'; }, '#');
  KeywordList list;
  list.ExtractWith(lanes, copy.data(), length, word_limit, static_cast<int>(copy.size()));
  keywords.clear();
  for (const Keyword& keyword : list) keywords.emplace_back(keyword.word);
}

void ExtractKeywords(const char* text, int length, int word_limit,
                     std::vector<std::string>& keywords, int readable) {
  ExtractKeywordsWith(BestLanes(), text, length, word_limit, keywords, readable);
}

}  // namespace dix::test
