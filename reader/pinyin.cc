/*
 * Reads typed pinyin and dictionary readings into one shared form, bare lower-case letters with
 * 'v' for u-umlaut, so that they can be compared as strings. Syllable bounds and tones are kept
 * beside the letters as positions in that string. ParsePinyinQuery takes tone marks, digits and
 * separators, ParseReading takes spaced syllables, and MatchPinyin sets one against the other.
 * NumberedPinyin goes the other way and spells a query out in syllables, guessing the bounds the
 * query leaves open.
 */
#include "reader/pinyin.h"

#include <algorithm>
#include <array>

#include "base/utf8.h"
#include "index_format/lower_case.h"

namespace dix::reader {
namespace {

// A letter with a tone mark, lower or upper case: its code point, the
// letter without it ('v' for u-umlaut) and the tone (0 for a letter that
// carries no tone).
struct MarkedLetter {
  char32_t code;
  char letter;
  uint8_t tone;
};

// Tone 0 on u-umlaut and e-circumflex means no tone was given yet; a digit or a combining mark
// after the letter can still add one.
constexpr MarkedLetter kMarked[] = {
    {0x0101, 'a', 1}, {0x00E1, 'a', 2}, {0x01CE, 'a', 3}, {0x00E0, 'a', 4}, {0x0113, 'e', 1},
    {0x00E9, 'e', 2}, {0x011B, 'e', 3}, {0x00E8, 'e', 4}, {0x012B, 'i', 1}, {0x00ED, 'i', 2},
    {0x01D0, 'i', 3}, {0x00EC, 'i', 4}, {0x014D, 'o', 1}, {0x00F3, 'o', 2}, {0x01D2, 'o', 3},
    {0x00F2, 'o', 4}, {0x016B, 'u', 1}, {0x00FA, 'u', 2}, {0x01D4, 'u', 3}, {0x00F9, 'u', 4},
    {0x01D6, 'v', 1}, {0x01D8, 'v', 2}, {0x01DA, 'v', 3}, {0x01DC, 'v', 4}, {0x00FC, 'v', 0},
    {0x00EA, 'e', 0}, {0x0144, 'n', 2}, {0x0148, 'n', 3}, {0x01F9, 'n', 4}, {0x1E3F, 'm', 2},
    {0x0100, 'a', 1}, {0x00C1, 'a', 2}, {0x01CD, 'a', 3}, {0x00C0, 'a', 4}, {0x0112, 'e', 1},
    {0x00C9, 'e', 2}, {0x011A, 'e', 3}, {0x00C8, 'e', 4}, {0x012A, 'i', 1}, {0x00CD, 'i', 2},
    {0x01CF, 'i', 3}, {0x00CC, 'i', 4}, {0x014C, 'o', 1}, {0x00D3, 'o', 2}, {0x01D1, 'o', 3},
    {0x00D2, 'o', 4}, {0x016A, 'u', 1}, {0x00DA, 'u', 2}, {0x01D3, 'u', 3}, {0x00D9, 'u', 4},
    {0x01D5, 'v', 1}, {0x01D7, 'v', 2}, {0x01D9, 'v', 3}, {0x01DB, 'v', 4}, {0x00DC, 'v', 0},
    {0x00CA, 'e', 0},
};

// GB2312's row 8 from A8A1 on: the pinyin vowels a, e, i, o, u, u-umlaut
// with the four marks each, then u-umlaut and e-circumflex bare.
constexpr char32_t kGbRow8[] = {0x0101, 0x00E1, 0x01CE, 0x00E0, 0x0113, 0x00E9, 0x011B,
                                0x00E8, 0x012B, 0x00ED, 0x01D0, 0x00EC, 0x014D, 0x00F3,
                                0x01D2, 0x00F2, 0x016B, 0x00FA, 0x01D4, 0x00F9, 0x01D6,
                                0x01D8, 0x01DA, 0x01DC, 0x00FC, 0x00EA};

// Combining marks after a letter: the four tones, and the diaeresis that
// makes u an u-umlaut.
constexpr char32_t kCombiningTones[] = {0x0304, 0x0301, 0x030C, 0x0300};
constexpr char32_t kCombiningDiaeresis = 0x0308;

const MarkedLetter* FindMarked(char32_t code) {
  for (const MarkedLetter& m : kMarked) {
    if (m.code == code) return &m;
  }
  return nullptr;
}

// The next character of `text` from `i` on, as a code point; advances `i`.
// UTF-8 first; a GB2312 letter of row 8 too. kNotUtf8 when neither.
char32_t NextCode(std::string_view text, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const char32_t code = NextUtf8(text, i);
  if (code != kNotUtf8) return code;
  // Tried only after UTF-8 has failed at `i`, so this counts on `i` still standing on the lead
  // byte. The upper bound keeps the index inside the table: A8 A1 gives entry 0, a with the first
  // tone.
  if (b(i) == 0xA8 && i + 1 < text.size() && b(i + 1) >= 0xA1 &&
      b(i + 1) < 0xA1 + std::size(kGbRow8)) {
    const char32_t letter = kGbRow8[b(i + 1) - 0xA1];
    i += 2;
    return letter;
  }
  return kNotUtf8;
}

bool IsVowel(char c) {
  return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'v';
}

bool IsSeparator(char32_t code) {
  return code == ' ' || code == '\t' || code == '\'' || code == '-' || code == 0x2019;
}

}  // namespace

// Walks the text once, adding a letter, a tone or a pending break per character. "ni3hao3" becomes
// letters "nihao", tones 3 at positions 1 and 4, and a break at 2. Gives nothing for an unknown
// character, for too many letters or for a text without letters.
std::optional<PinyinQuery> ParsePinyinQuery(std::string_view text) {
  PinyinQuery query;
  bool pending_break = false;
  bool after_letter = false;  // the last character was a letter (or its mark)
  size_t i = 0;
  while (i < text.size()) {
    char32_t code = NextCode(text, i);
    if (code < 0x80) code = static_cast<unsigned char>(LowerAscii(static_cast<char>(code)));
    char letter = 0;
    uint8_t tone = 0;
    if (code >= 'a' && code <= 'z') {
      letter = static_cast<char>(code);
      // "u:" is u-umlaut, as the dictionary writes it.
      if (letter == 'u' && i < text.size() && text[i] == ':') {
        letter = 'v';
        ++i;
      }
    } else if (const MarkedLetter* m = FindMarked(code)) {
      letter = m->letter;
      tone = m->tone;
    } else if (code >= '0' && code <= '5') {
      // A digit must follow a letter directly, so "3ma" and "ma33" are both refused. This also
      // ensures that size() - 1 below does not wrap.
      if (!after_letter) return std::nullopt;
      const auto at = static_cast<uint8_t>(query.letters.size() - 1);
      // Both 0 and 5 stand for the neutral tone and are stored as 5.
      query.tones.push_back({at, static_cast<uint8_t>(code == '0' ? 5 : code - '0')});
      // A digit closes its syllable, so the next letter starts a new one even without a separator.
      pending_break = true;
      after_letter = false;
      continue;
    } else if (IsSeparator(code)) {
      pending_break = true;
      after_letter = false;
      continue;
    } else if (after_letter && code == kCombiningDiaeresis && query.letters.back() == 'u') {
      query.letters.back() = 'v';
      // `after_letter` stays true, so a combining tone may still follow: u, diaeresis, caron gives
      // 'v' with tone 3.
      continue;
    } else if (const auto* mark =
                   std::find(std::begin(kCombiningTones), std::end(kCombiningTones), code);
               after_letter && mark != std::end(kCombiningTones)) {
      // The marks stand in tone order, so the index plus one is the tone.
      const auto t = mark - std::begin(kCombiningTones) + 1;
      query.tones.push_back(
          {static_cast<uint8_t>(query.letters.size() - 1), static_cast<uint8_t>(t)});
      continue;
    } else {
      return std::nullopt;
    }
    if (query.letters.size() == kMostPinyinLetters) return std::nullopt;
    // A break is recorded only when a letter follows it and one came before, so leading, trailing
    // and repeated separators add none. "xi'an" gives a break at 2, "xian" gives none.
    if (pending_break && !query.letters.empty()) {
      query.breaks.push_back(static_cast<uint8_t>(query.letters.size()));
    }
    pending_break = false;
    // The letter is not appended yet, so the size is its position; for digits and combining marks,
    // which come after the letter, it is the size less one.
    if (tone != 0) query.tones.push_back({static_cast<uint8_t>(query.letters.size()), tone});
    query.letters.push_back(letter);
    after_letter = true;
  }
  if (query.letters.empty()) return std::nullopt;
  return query;
}

// Each piece between spaces becomes a syllable that stores where its letters end in the joined
// string. "lu:4 se4" gives "lvse" with ends 2 and 4, both tone 4. Other characters are skipped,
// and a piece without letters adds no syllable. On false, `reading` may be partly filled.
bool ParseReading(std::string_view text, Reading& reading) {
  reading.letters.clear();
  reading.syllables.clear();
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t j = text.find(' ', i);
    if (j == std::string_view::npos) j = text.size();
    const size_t before = reading.letters.size();
    uint8_t tone = 0;
    for (size_t k = i; k < j; ++k) {
      char c = LowerAscii(text[k]);
      if (c >= 'a' && c <= 'z') {
        if (c == 'u' && k + 1 < j && text[k + 1] == ':') {
          c = 'v';
          ++k;
        }
        // Only a digit that ends its piece sets the tone; a syllable without one keeps tone 0.
        reading.letters.push_back(c);
      } else if (c >= '1' && c <= '5' && k + 1 == j) {
        tone = static_cast<uint8_t>(c - '0');
      }
    }
    // Checked before the count is narrowed to a byte for the syllable's end.
    if (reading.letters.size() > kMostPinyinLetters) return false;
    if (reading.letters.size() > before) {
      reading.syllables.push_back({static_cast<uint8_t>(reading.letters.size()), tone});
    }
    i = j;
  }
  return !reading.syllables.empty();
}

// The query's letters must begin the reading, then every break and every tone must agree. A query
// may stop inside a syllable: "zhongg" is a prefix of "zhong1 guo2".
PinyinMatch MatchPinyin(const PinyinQuery& query, const Reading& reading) {
  const std::string& q = query.letters;
  if (reading.letters.size() < q.size() || reading.letters.compare(0, q.size(), q) != 0) {
    return PinyinMatch::kNone;
  }
  for (uint8_t at : query.breaks) {
    // A break must fall on a syllable's end. "xi'an" therefore fits "xi1 an1", with ends 2 and 4,
    // but not "xian1", whose only end is 4.
    const bool boundary = std::any_of(reading.syllables.begin(), reading.syllables.end(),
                                      [&](const PinyinSyllable& s) { return s.end == at; });
    if (!boundary) return PinyinMatch::kNone;
  }
  for (const PinyinQuery::Tone& tone : query.tones) {
    // Ends rise from syllable to syllable, so the first end past the position belongs to the
    // syllable that holds it.
    const auto s = std::find_if(reading.syllables.begin(), reading.syllables.end(),
                                [&](const PinyinSyllable& s) { return tone.at < s.end; });
    if (s == reading.syllables.end()) return PinyinMatch::kNone;
    // A reading without a tone counts as neutral, so "ma5" finds "ma". Two different tones given
    // for one syllable can't both agree and match nothing.
    if ((s->tone == 0 ? 5 : s->tone) != tone.tone) return PinyinMatch::kNone;
  }
  return reading.letters.size() == q.size() ? PinyinMatch::kPinyinEqual
                                            : PinyinMatch::kPinyinPrefix;
}

namespace {

// The two-letter initials come first; otherwise "z" would be taken from "zh" and leave the "h"
// behind.
constexpr std::string_view kInitials[] = {"zh", "ch", "sh", "b", "p", "m", "f", "d",
                                          "t",  "n",  "l",  "g", "k", "h", "j", "q",
                                          "x",  "r",  "z",  "c", "s", "y", "w"};
// Longest first, so that the first that fits is the longest.
constexpr std::string_view kFinals[] = {
    "iang", "iong", "uang", "ueng", "ang", "eng", "ing", "ong", "ian", "iao", "uai", "uan", "van",
    "ai",   "ei",   "ao",   "ou",   "an",  "en",  "er",  "ia",  "ie",  "iu",  "in",  "ua",  "uo",
    "ui",   "un",   "ue",   "ve",   "vn",  "a",   "o",   "e",   "i",   "u",   "v"};

bool StartsWith(std::string_view text, size_t at, std::string_view part) {
  // `at` may equal the text's size, which compares as empty, but must not exceed it, or compare
  // throws.
  return text.compare(at, part.size(), part) == 0;
}

// The length of the syllable that starts at `at` of `run`, as pinyin
// spells it.
size_t SyllableLength(std::string_view run, size_t at) {
  size_t initial = 0;
  for (std::string_view i : kInitials) {
    if (StartsWith(run, at, i)) {
      initial = i.size();
      break;
    }
  }
  const size_t from = at + initial;
  for (std::string_view f : kFinals) {
    if (!StartsWith(run, from, f)) continue;
    const size_t end = from + f.size();
    // A final "n", "ng" or "r" before a vowel starts the next syllable.
    const char last = f.back();
    // Passing over such a final lets a shorter one fit: in "fangan", "ang" stands before a vowel,
    // so "an" is taken and the split is "fan gan".
    if ((last == 'n' || last == 'g' || last == 'r') && end < run.size() && IsVowel(run[end]) &&
        f.size() > 1) {
      continue;
    }
    return end - at;
  }
  // With no final that fits, the initial stands alone. The result is at least 1, which keeps the
  // caller's loop moving.
  return initial > 0 ? initial : 1;
}

}  // namespace

// Splits the letters at the query's breaks, then each stretch by spelling, and writes a tone digit
// after each syllable that has one. "xi1an1" gives "xi1 an1"; u-umlaut stays 'v'.
std::string NumberedPinyin(const PinyinQuery& query) {
  const std::string& letters = query.letters;
  std::vector<size_t> ends;
  size_t start = 0;
  for (size_t b = 0; b <= query.breaks.size(); ++b) {
    const size_t stop = b < query.breaks.size() ? query.breaks[b] : letters.size();
    // The run starts at letter 0, so positions in it are positions in `letters`, and stops at the
    // break, so no syllable looks past it. "fang'an" stays "fang an", where "fangan" would split
    // as "fan gan".
    const std::string_view run(letters.data(), stop);
    for (size_t at = start; at < stop;) {
      at += std::min(SyllableLength(run, at), stop - at);
      ends.push_back(at);
    }
    start = stop;
  }
  // Each syllable with the first tone the query gives inside it.
  std::string out;
  size_t from = 0;
  for (size_t end : ends) {
    if (!out.empty()) out.push_back(' ');
    out.append(letters, from, end - from);
    for (const PinyinQuery::Tone& tone : query.tones) {
      if (tone.at >= from && tone.at < end) {
        out.push_back(static_cast<char>('0' + tone.tone));
        break;
      }
    }
    from = end;
  }
  return out;
}

}  // namespace dix::reader
