// Pinyin as learners type it and as the dictionary writes it: a query with
// tone numbers, tone marks or none, with or without spaces, taken apart into
// its letters and what it says about syllables and tones; and a reading
// ("dian4 nao3") taken apart the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dix::reader {

/// The most letters a query or a reading may have.
inline constexpr size_t kMostPinyinLetters = 255;

/// A syllable of a reading: it ends before letter `end` of the reading's
/// letters (it starts where the one before it ends) and has `tone` 1 to 5,
/// or 0 when the reading gives none.
struct PinyinSyllable {
  uint8_t end;
  uint8_t tone;
};

/// A reading taken apart: its letters, lower case, without tones and
/// spaces, "v" for u-umlaut; its syllables in order.
struct Reading {
  std::string letters;
  std::vector<PinyinSyllable> syllables;
};

/// A query taken apart: its letters as for a reading; the tones it gives,
/// each for the syllable that holds letter `at`; the places where it marks
/// a syllable boundary (a space, an apostrophe, a hyphen or a tone number
/// between two letters), before letter `at`.
struct PinyinQuery {
  struct Tone {
    uint8_t at;
    uint8_t tone;
  };
  std::string letters;
  std::vector<Tone> tones;
  std::vector<uint8_t> breaks;
};

/// `text` (UTF-8, or GB2312 for its accented letters) as a pinyin query:
/// ASCII letters, tone-marked vowels (precomposed or with a combining
/// mark), u-umlaut written as itself, "v" or "u:", tone numbers 1 to 5 (0
/// taken as 5) after a syllable, and spaces, apostrophes and hyphens
/// between syllables. None for anything else, or no letter, or more than
/// kMostPinyinLetters letters.
std::optional<PinyinQuery> ParsePinyinQuery(std::string_view text);

/// The dictionary's reading `text` (the bytes between "[" and "]": ASCII
/// syllables with tone numbers, separated by spaces) taken apart into
/// `reading`. Tokens with no letters (",", a middle dot) are skipped.
/// False when no syllable is left or the letters pass kMostPinyinLetters.
bool ParseReading(std::string_view text, Reading& reading);

/// How a reading matches a query: its letters are the query's
/// (kPinyinEqual) or begin with them (kPinyinPrefix); every boundary the
/// query marks is one of its syllables' boundaries, and every tone it gives
/// is that of the syllable there (an untoned syllable counts as tone 5).
enum class PinyinMatch { kNone, kPinyinEqual, kPinyinPrefix };
PinyinMatch MatchPinyin(const PinyinQuery& query, const Reading& reading);

/// The query in the dictionary's own form, lower case with tone numbers:
/// "Diànnǎo" gives "dian4 nao3". A run of letters is cut into syllables as
/// pinyin spells them (an "n", "ng" or "r" before a vowel starts the next
/// syllable); a syllable whose tone the query does not give has no number.
std::string NumberedPinyin(const PinyinQuery& query);

}  // namespace dix::reader
