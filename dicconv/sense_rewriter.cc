/*
 * Turns senses into GB2312 by applying rules in turn, encoding after each change. Results depend
 * on the pairs gathered so far: a second partner makes a character ambiguous and stops its
 * replacement.
 */
#include "dicconv/sense_rewriter.h"

#include <vector>

#include "dicconv/code_points.h"
#include "dicconv/cross_references.h"
#include "dicconv/typography.h"

namespace dix::dicconv {

std::string SimplifyCharacters(std::string_view senses, const SimplifiedPairs& pairs,
                               Gb2312Encoder& encoder) {
  std::string out;
  for (const CodePoint& c : CodePoints(senses)) {
    // Zero keeps the character: GB2312 has it already, or the headwords give it no partner or
    // several.
    char32_t partner = encoder.Has(c.value) ? 0 : pairs.OnlyPartner(c.value);
    if (partner != 0 && encoder.Has(partner)) {
      AppendUtf8(partner, out);
    } else {
      out.append(senses, c.at, c.size);
    }
  }
  return out;
}

SenseRewriter::Result SenseRewriter::Rewritten(std::string_view senses) {
  Result result;
  std::string text(senses);
  for (int rule = 0; rule < kEncodingRewrites; ++rule) {
    std::string next;
    switch (static_cast<Rewrite>(rule)) {
      case Rewrite::kCrossReference:
        next = SimplifyCrossReferences(text, pairs_, encoder_);
        break;
      case Rewrite::kTraditional:
        next = SimplifyCharacters(text, pairs_, encoder_);
        break;
      case Rewrite::kTypography:
        next = PlainTypography(text, encoder_);
        break;
      default:
        break;
    }
    // Senses no rule alters are not encoded here and return with encoded false, even if GB2312 has
    // them.
    if (next == text) continue;
    // Bits stay set even if nothing encodes: kTraditional then kTypography gives 2 | 4 = 6.
    result.changed |= 1u << rule;
    text = std::move(next);
    if (encoder_.Append(text, result.gb2312)) {
      result.encoded = true;
      return result;
    }
  }
  return result;
}

}  // namespace dix::dicconv
