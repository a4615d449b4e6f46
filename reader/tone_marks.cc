#include "reader/tone_marks.h"

#include "index_format/letter_runs.h"
#include "index_format/lower_case.h"

namespace dix::reader {
namespace {

// The letters of a syllable are read from the reading itself, "u:" as one
// letter "ü": no copy of them is made.

bool IsVowelLetter(char c) {
  switch (c) {
    case 'a':
    case 'e':
    case 'i':
    case 'o':
    case 'u':
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'U':
      return true;
    default:
      return false;
  }
}

/// Whether the letter at `at` of `run` (a run of letters, "u:" one of them)
/// is "u:".
bool IsUmlaut(std::string_view run, size_t at) {
  return (run[at] == 'u' || run[at] == 'U') && at + 1 < run.size() && run[at + 1] == ':';
}

/// The vowel `c` ("u" with `umlaut` for "ü") with tone `tone` (1 to 4), in
/// UTF-8.
std::string_view Marked(char c, bool umlaut, int tone) {
  static constexpr std::string_view kMarks[][4] = {
      {"ā", "á", "ǎ", "à"}, {"ē", "é", "ě", "è"}, {"ī", "í", "ǐ", "ì"}, {"ō", "ó", "ǒ", "ò"},
      {"ū", "ú", "ǔ", "ù"}, {"ǖ", "ǘ", "ǚ", "ǜ"}, {"Ā", "Á", "Ǎ", "À"}, {"Ē", "É", "Ě", "È"},
      {"Ī", "Í", "Ǐ", "Ì"}, {"Ō", "Ó", "Ǒ", "Ò"}, {"Ū", "Ú", "Ǔ", "Ù"}, {"Ǖ", "Ǘ", "Ǚ", "Ǜ"},
  };
  size_t vowel = 5;
  if (!umlaut) {
    switch (LowerAscii(c)) {
      case 'a':
        vowel = 0;
        break;
      case 'e':
        vowel = 1;
        break;
      case 'i':
        vowel = 2;
        break;
      case 'o':
        vowel = 3;
        break;
      default:
        vowel = 4;
        break;
    }
  }
  return kMarks[vowel + (IsAsciiUpper(c) ? 6 : 0)][tone - 1];
}

/// Where in `run` the mark of its syllable goes, or npos when it has no
/// vowel: on "a" or "e", on the "o" of "ou", else on the last vowel.
size_t MarkPlace(std::string_view run) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < run.size();) {
    const bool umlaut = IsUmlaut(run, i);
    const size_t next = i + (umlaut ? 2 : 1);
    if (!umlaut) {
      const char lower = LowerAscii(run[i]);
      if (lower == 'a' || lower == 'e') return i;
      if (lower == 'o' && next < run.size() && LowerAscii(run[next]) == 'u' &&
          !IsUmlaut(run, next)) {
        return i;
      }
    }
    if (umlaut || IsVowelLetter(run[i])) last = i;
    i = next;
  }
  return last;
}

void AppendLetters(std::string& out, std::string_view run, size_t marked, int tone) {
  for (size_t i = 0; i < run.size();) {
    const bool umlaut = IsUmlaut(run, i);
    if (i == marked) {
      out += Marked(run[i], umlaut, tone);
    } else if (umlaut) {
      out += IsAsciiUpper(run[i]) ? "Ü" : "ü";
    } else {
      out.push_back(run[i]);
    }
    i += umlaut ? 2 : 1;
  }
}

}  // namespace

void AppendToneMarks(std::string_view reading, std::string& out) {
  size_t i = 0;
  while (i < reading.size()) {
    if (!IsAsciiLetter(reading[i])) {
      // What stands between syllables, as it is.
      const size_t start = i;
      while (i < reading.size() && !IsAsciiLetter(reading[i])) ++i;
      out.append(reading.substr(start, i - start));
      continue;
    }
    // A run of letters ("u:" counts as one), then perhaps its tone.
    const size_t start = i;
    while (i < reading.size() && IsAsciiLetter(reading[i])) {
      i += IsUmlaut(reading, i) ? 2 : 1;
    }
    const std::string_view run = reading.substr(start, i - start);
    const int tone =
        i < reading.size() && reading[i] >= '1' && reading[i] <= '5' ? reading[i] - '0' : 0;
    const size_t marked = tone >= 1 && tone <= 4 ? MarkPlace(run) : std::string_view::npos;
    if (tone == 0 || (tone != 5 && marked == std::string_view::npos)) {
      // No tone, or none to mark: as written.
      out.append(run);
      continue;
    }
    AppendLetters(out, run, marked, tone);
    ++i;
  }
}

std::string ToneMarks(std::string_view reading) {
  std::string out;
  out.reserve(reading.size() + reading.size() / 2);
  AppendToneMarks(reading, out);
  return out;
}

void AppendBracketedToneMarks(std::string_view text, std::string& out) {
  size_t at = 0;
  for (size_t open = text.find('['); open != std::string_view::npos; open = text.find('[', at)) {
    const size_t close = text.find(']', open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open + 1 - at));
    AppendToneMarks(text.substr(open + 1, close - open - 1), out);
    out.push_back(']');
    at = close + 1;
  }
  out.append(text.substr(at));
}

std::string BracketedToneMarks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  AppendBracketedToneMarks(text, out);
  return out;
}

}  // namespace dix::reader
