#include "reader/tone_marks.h"

#include "index_format/letter_runs.h"
#include "index_format/lower_case.h"

namespace dix::reader {
namespace {

/// A letter of a syllable, "ü" standing for "u:".
struct Letter {
  char c;
  bool umlaut;
};

/// The vowel `letter` with tone `tone` (1 to 4), in UTF-8.
const char* Marked(Letter letter, int tone) {
  static constexpr const char* kMarks[][4] = {
      {"ā", "á", "ǎ", "à"}, {"ē", "é", "ě", "è"}, {"ī", "í", "ǐ", "ì"}, {"ō", "ó", "ǒ", "ò"},
      {"ū", "ú", "ǔ", "ù"}, {"ǖ", "ǘ", "ǚ", "ǜ"}, {"Ā", "Á", "Ǎ", "À"}, {"Ē", "É", "Ě", "È"},
      {"Ī", "Í", "Ǐ", "Ì"}, {"Ō", "Ó", "Ǒ", "Ò"}, {"Ū", "Ú", "Ǔ", "Ù"}, {"Ǖ", "Ǘ", "Ǚ", "Ǜ"},
  };
  static constexpr std::string_view kVowels = "aeiou";
  const bool upper = IsAsciiUpper(letter.c);
  const size_t vowel = letter.umlaut ? 5 : kVowels.find(LowerAscii(letter.c));
  return kMarks[vowel + (upper ? 6 : 0)][tone - 1];
}

bool IsVowel(Letter letter) {
  return letter.umlaut || std::string_view("aeiouAEIOU").find(letter.c) != std::string_view::npos;
}

/// Where the mark of a syllable goes, or npos when it has no vowel.
size_t MarkPlace(const std::basic_string<Letter>& letters) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < letters.size(); ++i) {
    const char lower = LowerAscii(letters[i].c);
    if (!letters[i].umlaut && (lower == 'a' || lower == 'e')) return i;
    if (!letters[i].umlaut && lower == 'o' && i + 1 < letters.size() &&
        LowerAscii(letters[i + 1].c) == 'u' && !letters[i + 1].umlaut) {
      return i;
    }
    if (IsVowel(letters[i])) last = i;
  }
  return last;
}

void AppendLetters(std::string& out, const std::basic_string<Letter>& letters, size_t marked,
                   int tone) {
  for (size_t i = 0; i < letters.size(); ++i) {
    if (i == marked) {
      out += Marked(letters[i], tone);
    } else if (letters[i].umlaut) {
      out += IsAsciiUpper(letters[i].c) ? "Ü" : "ü";
    } else {
      out.push_back(letters[i].c);
    }
  }
}

}  // namespace

std::string ToneMarks(std::string_view reading) {
  std::string out;
  out.reserve(reading.size() + reading.size() / 2);
  size_t i = 0;
  while (i < reading.size()) {
    if (!IsAsciiLetter(reading[i])) {
      out.push_back(reading[i++]);
      continue;
    }
    // A run of letters ("u:" counts as one), then perhaps its tone.
    const size_t start = i;
    std::basic_string<Letter> letters;
    while (i < reading.size() && IsAsciiLetter(reading[i])) {
      const bool umlaut = (reading[i] == 'u' || reading[i] == 'U') && i + 1 < reading.size() &&
                          reading[i + 1] == ':';
      letters.push_back({reading[i], umlaut});
      i += umlaut ? 2 : 1;
    }
    const int tone =
        i < reading.size() && reading[i] >= '1' && reading[i] <= '5' ? reading[i] - '0' : 0;
    const size_t marked = tone >= 1 && tone <= 4 ? MarkPlace(letters) : std::string::npos;
    if (tone == 0 || (tone != 5 && marked == std::string::npos)) {
      // No tone, or none to mark: as written.
      out.append(reading.substr(start, i - start));
      continue;
    }
    AppendLetters(out, letters, marked, tone);
    ++i;
  }
  return out;
}

std::string BracketedToneMarks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  size_t at = 0;
  for (size_t open = text.find('['); open != std::string_view::npos; open = text.find('[', at)) {
    const size_t close = text.find(']', open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open + 1 - at));
    out += ToneMarks(text.substr(open + 1, close - open - 1));
    out.push_back(']');
    at = close + 1;
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace dix::reader
