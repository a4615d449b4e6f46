// Readings as learners read them: "dian4 nao3" as "diàn nǎo".
#pragma once

#include <string>
#include <string_view>

namespace dix::reader {

/// `reading` (ASCII pinyin with tone numbers, as the dictionary writes it)
/// in UTF-8 with tone marks: the mark on "a" or "e" when the syllable has
/// one, on the "o" of "ou", else on its last vowel; "u:" becomes "ü"; the
/// neutral tone (5) loses its number. A syllable without a vowel ("m2")
/// and anything that is no syllable stay as they are.
std::string ToneMarks(std::string_view reading);
/// The same, appended to `out`.
void AppendToneMarks(std::string_view reading, std::string& out);

/// `text` (UTF-8: a dictionary line, or one of its senses) with what
/// stands between each pair of square brackets in tone marks, as ToneMarks
/// gives it: the line's reading ("[dian4 nao3]") and the cross-references
/// of its senses ("CL:台[tai2]"). The rest, and a "[" never closed, stay
/// as they are.
std::string BracketedToneMarks(std::string_view text);
/// The same, appended to `out`.
void AppendBracketedToneMarks(std::string_view text, std::string& out);

}  // namespace dix::reader
