// The rewrites DICCONV tries on senses GB2312 cannot encode as they stand,
// each on short texts, in UTF-8 on both sides.
#ifdef DIX_DICCONV_PATH

#include "dicconv/sense_rewriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dicconv/cross_references.h"
#include "dicconv/gb2312_encoder.h"
#include "dicconv/simplified_pairs.h"
#include "dicconv/typography.h"

namespace dix::dicconv {
namespace {

/// Pairs as a small dictionary would give them. 餘 has two simplified
/// partners (多餘 多余, 餘 馀); 囉 one that GB2312 lacks; 乾 is written both
/// ways; 船到 and 車到 are alike in both columns.
SimplifiedPairs SamplePairs() {
  SimplifiedPairs pairs;
  const char* headwords[][2] =
      {
          {"個", "个"}, {"隻", "只"},       {"電腦", "电脑"}, {"條", "条"},
          {"橋", "桥"}, {"多餘", "多余"},   {"餘", "馀"},     {"嘍囉", "喽啰"},
          {"乾", "干"}, {"乾隆", "乾隆"},   {"船到", "船到"}, {"車到", "车到"},
          {"為", "为"}, {"中國人", "中国"},  // lengths differ: no pairs
      };
  for (const auto& h : headwords) pairs.Add(h[0], h[1]);
  return pairs;
}

TEST(SimplifiedPairsTest, PairsCharactersOfHeadwordsOfTheSameLength) {
  SimplifiedPairs pairs = SamplePairs();
  EXPECT_TRUE(pairs.Pairs(U'電', U'电'));
  EXPECT_TRUE(pairs.Pairs(U'腦', U'脑'));
  EXPECT_FALSE(pairs.Pairs(U'电', U'電'));
  EXPECT_EQ(pairs.OnlyPartner(U'隻'), U'只');
  EXPECT_EQ(pairs.OnlyPartner(U'餘'), 0u);  // 余 and 馀
  EXPECT_EQ(pairs.OnlyPartner(U'乾'), 0u);  // 干 and itself
  EXPECT_EQ(pairs.OnlyPartner(U'船'), U'船');
  EXPECT_EQ(pairs.OnlyPartner(U'國'), 0u);
  EXPECT_FALSE(pairs.Pairs(U'國', U'国'));
}

struct Case {
  std::string in;
  std::string out;
};

TEST(SenseRewriterTest, CrossReferencesKeepTheirSimplifiedHalf) {
  const Case cases[] = {
      {"CL:個|个[ge4]", "CL:个[ge4]"},
      {"see 電腦|电脑[dian4 nao3]", "see 电脑[dian4 nao3]"},
      {"see 電腦|电脑", "see 电脑"},
      {"see 電腦|电脑.", "see 电脑."},
      {"CL:隻|只[zhi1],條|条[tiao2]", "CL:只[zhi1],条[tiao2]"},
      {"(電腦|电脑)/個|个", "(电脑)/个"},
      {"以...為例|以...为例[yi3...wei2 li4]", "以...为例[yi3...wei2 li4]"},
      // A traditional half GB2312 has stays: only what must change does.
      {"乾|干[gan1], 隻|只", "乾|干[gan1], 只"},
      // No reference: halves of different lengths, characters the
      // dictionary does not pair, a bar alone, nothing before the bar.
      {"x 電|电脑", "x 電|电脑"},
      {"電....腦|电....脑", "電....腦|电....脑"},
      {"船到橋|车到桥", "船到橋|车到桥"},
      {"a | b", "a | b"},
      {"|电", "|电"},
      {"隻|", "隻|"},
  };
  SimplifiedPairs pairs = SamplePairs();
  Gb2312Encoder encoder;
  for (const Case& c : cases) {
    EXPECT_EQ(SimplifyCrossReferences(c.in, pairs, encoder), c.out) << c.in;
  }
}

TEST(SenseRewriterTest, LoneTraditionalCharactersBecomeTheirOnlyPartner) {
  const Case cases[] = {
      {"old variant of 隻", "old variant of 只"},
      {"電腦 and 個", "电脑 and 个"},
      {"see 餘", "see 餘"},        // two partners: ambiguous
      {"see 囉", "see 囉"},        // its partner 啰 is not in GB2312
      {"see 國", "see 國"},        // never paired
      {"乾 and 干", "乾 and 干"},  // GB2312 has 乾
  };
  SimplifiedPairs pairs = SamplePairs();
  Gb2312Encoder encoder;
  for (const Case& c : cases) {
    EXPECT_EQ(SimplifyCharacters(c.in, pairs, encoder), c.out) << c.in;
  }
}

TEST(SenseRewriterTest, TypographyBecomesWhatGb2312HasOrPlainAscii) {
  // What the dictionary gets, in GB2312 bytes written out by hand: tables
  // differ on which code points GB2312's dash (A1AA) and middle dot (A1A4)
  // are.
  const Case cases[] = {
      // GB2312 has these.
      {"\u201Cq\u201D \u2026 90\u00B0 3\u00D74 \u00E9\u01DA\u00FC",
       "\xA1\xB0q\xA1\xB1 \xA1\xAD 90\xA1\xE3 3\xA1\xC1"
       "4 \xA8\xA6\xA8\xB7\xA8\xB9"},
      // Dashes and middle dots: GB2312's own, whichever code point the
      // input has.
      {"1990\u20132000 a\u2014b\u2015c",
       "1990\xA1\xAA"
       "2000 a\xA1\xAA"
       "b\xA1\xAA"
       "c"},
      {"Jean\u00B7Paul\u30FBx\u2027y", "Jean\xA1\xA4Paul\xA1\xA4x\xA1\xA4y"},
      // Accents GB2312 lacks: the letter without them (ü it has).
      {"Bod\u00F6 M\u00FCller \u00C5ngstr\u00F6m fa\u00E7ade se\u00F1or",
       "Bodo M\xA8\xB9ller Angstrom facade senor"},
      // A letter and its combining mark: composed when GB2312 has the
      // result, else the letter alone.
      {"cafe\u0301 o\u0308", "caf\xA8\xA6 o"},
      // Typography lumped to ASCII.
      {"1\u2044"
       "100 a\u00A0"
       "b x\u2212y",
       "1/100 a b x-y"},
  };
  Gb2312Encoder encoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string gb2312;
    ASSERT_TRUE(encoder.Append(PlainTypography(c.in, encoder), gb2312));
    EXPECT_EQ(gb2312, c.out);
  }
  // Nothing stands for these: left as they are.
  for (std::string text : {"Bod\u00F8", "costs 5\u20AC", "\u2665"}) {
    EXPECT_EQ(PlainTypography(text, encoder), text);
  }
}

TEST(SenseRewriterTest, TriesTheRulesInOrderUntilTheSensesEncode) {
  struct RewriteCase {
    std::string in;
    bool encoded;
    unsigned changed;
  } cases[] = {
      {"CL:個|个[ge4]", true, 1u << 0},
      {"old variant of 隻", true, 1u << 1},
      {"1990–2000", true, 1u << 2},
      // Rule 1 first: 電腦 stays in a reference only when rule 2 must act.
      {"see 電腦|电脑 (隻)", true, 1u << 0 | 1u << 1},
      {"see 電腦|电脑 – 隻 Bodö", true, 1u << 0 | 1u << 1 | 1u << 2},
      // Still not GB2312: not encoded, whatever the rules changed.
      {"see 餘", false, 0},
      {"電腦|电脑 in Bodø", false, 1u << 0},
  };
  SimplifiedPairs pairs = SamplePairs();
  Gb2312Encoder encoder;
  SenseRewriter rewriter(pairs, encoder);
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.in);
    SenseRewriter::Result result = rewriter.Rewritten(c.in);
    EXPECT_EQ(result.encoded, c.encoded);
    EXPECT_EQ(result.changed, c.changed);
    if (!c.encoded) {
      EXPECT_EQ(result.gb2312, "");
    }
  }
  // The GB2312 bytes of the last rewrite: 只 D6BB.
  EXPECT_EQ(rewriter.Rewritten("old variant of 隻").gb2312, "old variant of \xD6\xBB");
}

}  // namespace
}  // namespace dix::dicconv

#endif  // DIX_DICCONV_PATH
