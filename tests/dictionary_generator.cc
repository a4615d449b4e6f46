/*
 * Turns a shape into dictionary text by taking each random choice from one generator seeded with
 * the shape's seed. The order of draws is therefore part of the result: adding, dropping or moving
 * one changes the text after it. Headwords go from a drawn number through AssignedSlot to Hanzi,
 * and senses go from a drawn number to GeneratedWord, which itself draws nothing.
 */
#include "tests/dictionary_generator.h"

#include <string_view>

namespace dix::test {
namespace {

constexpr std::string_view kConsonants = "bcdfghjklmnprstvz";
constexpr std::string_view kVowels = "aeiou";
constexpr std::string_view kFinals = "nrsl";

// A small generator with a fixed algorithm (splitmix64), so that the bytes do
// not depend on the standard library's distributions.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// 0 .. n-1.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  /// 1 .. n.
  int UpTo(int n) { return n <= 1 ? 1 : 1 + Below(n); }

 private:
  uint64_t state_;
};

// Row 55 ends five cells early in GB2312 (D7 FA .. D7 FE are unassigned).
constexpr int kUnassignedFirst = 39 * 94 + 89;
constexpr int kUnassignedCount = 5;
constexpr int kAssignedHanzi = 6768 - kUnassignedCount;

// Closes the gap: 3754 stays, 3755 becomes 3760 (D8 A1), and the last, 6762, becomes 6767.
int AssignedSlot(int n) {
  return n < kUnassignedFirst ? n : n + kUnassignedCount;
}

std::string Syllable(Random& random) {
  std::string s;
  s += kConsonants[static_cast<size_t>(random.Below(static_cast<int>(kConsonants.size())))];
  s += kVowels[static_cast<size_t>(random.Below(static_cast<int>(kVowels.size())))];
  return s;
}

}  // namespace

std::string GeneratedWord(int n) {
  // Consonant-vowel syllables spell n in base 85 (two syllables at least),
  // and a final consonant makes sure no stop word comes out.
  const int base = static_cast<int>(kConsonants.size() * kVowels.size());
  std::string word;
  int rest = n;
  // The lowest digit comes first. 0 gives "baban"; 86 has digits 1 and 1 and gives "bebes". Zeros
  // pad only up to two digits, so no two numbers share a spelling.
  for (int digits = 0; digits < 2 || rest > 0; ++digits) {
    int d = rest % base;
    rest /= base;
    word += kConsonants[static_cast<size_t>(d) / kVowels.size()];
    word += kVowels[static_cast<size_t>(d) % kVowels.size()];
  }
  word += kFinals[static_cast<size_t>(n) % kFinals.size()];
  return word;
}

std::string Hanzi(int slot) {
  std::string bytes;
  bytes += static_cast<char>(0xB0 + slot / 94);
  bytes += static_cast<char>(0xA1 + slot % 94);
  return bytes;
}

std::string GenerateDictionary(const DictionaryShape& shape) {
  Random random(shape.seed);
  // A pool of zero, below zero or beyond the assigned hanzi means all of them.
  const int pool =
      shape.hanzi_pool > 0 && shape.hanzi_pool < kAssignedHanzi ? shape.hanzi_pool : kAssignedHanzi;
  std::string text =
      "# Generated test dictionary\n"
      "# HEADWORD [reading] /sense/sense/\n";
  for (int entry = 0; entry < shape.entries; ++entry) {
    int hanzi = random.UpTo(shape.max_headword_hanzi);
    std::string reading;
    for (int i = 0; i < hanzi; ++i) {
      text += Hanzi(AssignedSlot(random.Below(pool)));
      if (i > 0) reading += ' ';
      reading += Syllable(random);
      reading += static_cast<char>('1' + random.Below(5));
    }
    text += " [" + reading + "] /";
    int senses = random.UpTo(shape.max_senses);
    for (int sense = 0; sense < senses; ++sense) {
      std::string words;
      // The "to" phrase counts as two words, so a limit of 1 skips it, and its draw too. The
      // vocabulary must be at least 1, since Below divides by it.
      if (shape.max_sense_words >= 2 && random.Below(6) == 0) {
        words = "to " + GeneratedWord(random.Below(shape.vocabulary));
      } else {
        int count = random.UpTo(shape.max_sense_words);
        for (int w = 0; w < count; ++w) {
          if (w > 0) words += ' ';
          words += GeneratedWord(random.Below(shape.vocabulary));
        }
      }
      // There is at least one word here, starting with a lower-case letter.
      if (random.Below(8) == 0) words[0] = static_cast<char>(words[0] - 'a' + 'A');
      text += words + "/";
    }
    text += '\n';
  }
  return text;
}

}  // namespace dix::test
