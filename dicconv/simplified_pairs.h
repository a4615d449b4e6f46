// Which simplified character the input dictionary writes for a traditional
// one, learnt from its own entries: where the two headwords of an entry have
// the same length, the characters at the same place are a pair. No outside
// table is used; the dictionary is its own source.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace dix::dicconv {

class SimplifiedPairs {
 public:
  /// Notes the pairs of one entry's headwords (valid UTF-8); headwords of
  /// different lengths give none, ASCII characters are paired with nothing.
  void Add(std::string_view traditional, std::string_view simplified);

  /// True when some entry pairs `traditional` with `simplified`.
  bool Pairs(char32_t traditional, char32_t simplified) const;

  /// The one character the entries pair `traditional` with; 0 when they
  /// pair it with none or with more than one (itself counted).
  char32_t OnlyPartner(char32_t traditional) const;

 private:
  static constexpr char32_t kSeveral = 0xFFFFFFFF;

  // A character's one partner, or kSeveral; then `others_` holds its pairs.
  std::unordered_map<char32_t, char32_t> partner_;
  std::unordered_set<uint64_t> others_;
};

}  // namespace dix::dicconv
