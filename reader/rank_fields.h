// The one encoding of every ranking the lookups make (English, Chinese,
// pinyin): a number whose fields, from the most significant down, each hold
// what one rule looks at, so that lower numbers come first and a later rule
// decides only between lines the earlier ones leave equal. And the one
// count of compounds they share: how many headwords begin with a headword.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace dix::reader {

/// What more than one ranking looks at in a line's headword and senses;
/// each ranking adds its own facts to these.
struct HeadwordFacts {
  bool rare_hanzi = false;  ///< the headword has a character beyond GB2312's level 1
  /// Headwords that begin with its own and are longer, among those the
  /// ranking sees (the lines after it, or the lines of its group).
  uint32_t compounds = 0;
  uint32_t senses = 0;    ///< senses of the line
  uint32_t headword = 0;  ///< headword bytes
  uint8_t frequency = 0;  ///< the frequency file's class, 0 unknown
};

/// Fields packed into a rank, the first added the most significant. A
/// field whose rule is not among the rules the rank is made for is 0, so
/// leaving a rule out makes its field decide nothing.
class RankFields {
 public:
  /// A rank under `rules` (a set of rule bits, any enumeration's).
  explicit RankFields(unsigned rules) : rules_(rules) {}

  /// A field of `bits` bits where smaller values come first; a value too
  /// large for the field counts as its largest.
  RankFields& Fewer(unsigned rule, int bits, uint64_t value) {
    const uint64_t most = (uint64_t{1} << bits) - 1;
    return Put(rule, bits, value < most ? value : most);
  }
  /// A field where larger values come first (up to the field's largest).
  RankFields& More(unsigned rule, int bits, uint64_t value) {
    const uint64_t most = (uint64_t{1} << bits) - 1;
    return Put(rule, bits, most - (value < most ? value : most));
  }
  /// A field of one bit: lines for which `late` holds after the others.
  RankFields& Later(unsigned rule, bool late) { return Put(rule, 1, late ? 1 : 0); }

  // The rules more than one ranking holds, each with its one field.
  /// Headwords of more frequent words first (`frequency`: a class of the
  /// frequency file, 0 unknown).
  RankFields& Frequency(unsigned rule, uint64_t frequency) { return More(rule, 8, frequency); }
  /// Headwords of GB2312's level-1 hanzi (the common ones) only first.
  RankFields& CommonHanzi(unsigned rule, const HeadwordFacts& facts) {
    return Later(rule, facts.rare_hanzi);
  }
  /// Entries of more senses first: a common word has many meanings.
  RankFields& SenseCount(unsigned rule, const HeadwordFacts& facts) {
    return More(rule, 5, facts.senses);
  }
  /// Shorter headwords first.
  RankFields& HeadwordLength(unsigned rule, const HeadwordFacts& facts) {
    return Fewer(rule, 24, facts.headword);
  }

  uint64_t key() const { return key_; }
  /// The bits the fields take: at most 64.
  int bits() const { return bits_; }

 private:
  RankFields& Put(unsigned rule, int bits, uint64_t value) {
    key_ = bits == 64 ? 0 : key_ << bits;
    if (rules_ & rule) key_ |= value;
    bits_ += bits;
    return *this;
  }

  unsigned rules_;
  uint64_t key_ = 0;
  int bits_ = 0;
};

/// A count on a doubling scale: 0 for none, 1 for one, 2 for two or three,
/// 3 for four to seven, ...: how established a word its compounds show,
/// where one more or less tells nothing.
inline uint32_t DoublingScale(uint32_t count) {
  uint32_t scale = 0;
  for (; count != 0; count >>= 1) ++scale;
  return scale;
}

/// The compounds of sorted[at]: how many of the headwords after it in
/// `sorted` (ascending bytes) begin with it and are longer, at most `most`.
/// The same headword again (another reading) is no compound of itself.
uint32_t CompoundsAt(std::span<const std::string_view> sorted, size_t at,
                     uint32_t most = UINT32_MAX);

}  // namespace dix::reader
