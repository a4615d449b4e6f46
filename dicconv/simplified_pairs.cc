#include "dicconv/simplified_pairs.h"

#include <vector>

#include "dicconv/code_points.h"

namespace dix::dicconv {
namespace {

uint64_t PairKey(char32_t traditional, char32_t simplified) {
  return uint64_t{traditional} << 32 | simplified;
}

}  // namespace

void SimplifiedPairs::Add(std::string_view traditional, std::string_view simplified) {
  // Headwords alike in both columns pair each character with itself: that
  // still counts, so that a character written both ways stays ambiguous.
  std::vector<CodePoint> t = CodePoints(traditional);
  std::vector<CodePoint> s = CodePoints(simplified);
  if (t.size() != s.size()) return;
  for (size_t i = 0; i < t.size(); ++i) {
    if (!pairs_.insert(PairKey(t[i].value, s[i].value)).second) continue;
    auto [at, added] = partner_.try_emplace(t[i].value, s[i].value);
    if (!added && at->second != s[i].value) at->second = kSeveral;
  }
}

bool SimplifiedPairs::Pairs(char32_t traditional, char32_t simplified) const {
  return pairs_.count(PairKey(traditional, simplified)) != 0;
}

char32_t SimplifiedPairs::OnlyPartner(char32_t traditional) const {
  auto at = partner_.find(traditional);
  return at == partner_.end() || at->second == kSeveral ? 0 : at->second;
}

}  // namespace dix::dicconv
