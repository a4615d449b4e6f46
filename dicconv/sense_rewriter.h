// Senses that GB2312 cannot encode as they stand, rewritten rule after rule
// until they can: cross-references to their simplified half, traditional
// characters to the simplified one the dictionary pairs them with, then
// typography. Headwords and readings are never rewritten.
#pragma once

#include <string>
#include <string_view>

#include "dicconv/gb2312_encoder.h"
#include "dicconv/simplified_pairs.h"

namespace dix::dicconv {

/// The rewrites: first those tried, in this order, until the senses encode;
/// then those that give every entry's senses the form the index reads
/// (sense_splitter.h), which come before them in a run.
enum class Rewrite {
  kCrossReference,
  kTraditional,
  kTypography,
  kAlternatives,
  kNote,
  kLeadingNote,
  kContinuation,
  kCount
};

/// The rules SenseRewriter tries, those before it in Rewrite.
inline constexpr int kEncodingRewrites = static_cast<int>(Rewrite::kAlternatives);

/// `senses` (valid UTF-8) with each character GB2312 lacks replaced by the
/// one simplified character the dictionary's headwords pair it with, where
/// there is exactly one and GB2312 has it.
std::string SimplifyCharacters(std::string_view senses, const SimplifiedPairs& pairs,
                               Gb2312Encoder& encoder);

class SenseRewriter {
 public:
  SenseRewriter(const SimplifiedPairs& pairs, Gb2312Encoder& encoder)
      : pairs_(pairs), encoder_(encoder) {}

  struct Result {
    bool encoded = false;
    std::string gb2312;    ///< the senses in GB2312, when encoded
    unsigned changed = 0;  ///< bit 1 << Rewrite for each rule that changed them
  };

  /// Applies the rules to `senses` in order, each to what the one before
  /// left, until the text encodes.
  Result Rewritten(std::string_view senses);

 private:
  const SimplifiedPairs& pairs_;
  Gb2312Encoder& encoder_;
};

}  // namespace dix::dicconv
