// Every text LOOKIX prints, each in exactly one place. The texts about
// opening and reading files and options come from base/messages.h with
// "LOOKIX" as the program name. Fault texts have no line end: they are put
// into kCheckFault, or into the reader's kDamaged.
#pragma once

#include "reader/reader_messages.h"

namespace dix::lookix::msg {

// The library's texts, under the same name.
using namespace dix::reader::msg;

inline constexpr const char* kProgramName = "LOOKIX";

// Command line.
inline constexpr const char* kUsage =
    "Usage: LOOKIX word WORDS [dictionary [index]]\n"
    "       LOOKIX hanzi CHINESE-WORD [dictionary [index]]\n"
    "       LOOKIX pinyin PINYIN [dictionary [index]]\n"
    "       LOOKIX check [dictionary [forward-index [reverse-index [frequency-file]]]]\n"
    "       LOOKIX dump INDEX\n"
    "       LOOKIX frequencies WORD-LIST [dictionary [forward-index [frequency-file]]]\n"
    "Defaults: NUVRA.DIC, WORDIX.DIC, HANZIX.DIC, FREQIX.DIC beside the dictionary\n"
    "(used when it is there); in check, \"-\" skips an index or the frequency file.\n"
    "Options: --raw          GB2312 in and out: the query and the dictionary's bytes\n"
    "         --json         JSON Lines: one JSON object per line found (UTF-8)\n"
    "         --tones marks|numbers\n"
    "                        readings as di\xC3\xA0n n\xC7\x8Eo or as dian4 nao3 (the "
    "dictionary's);\n"
    "                        marks when the output is a terminal, numbers otherwise\n"
    "         --limit N      print at most N lines\n"
    "         --words N      word limit the forward index was built with (default 2),\n"
    "                        or the one the frequency file records\n"
    "         --frequencies FILE\n"
    "                        rank common words first by this frequency file\n"
    "                        (\"-\": none)\n"
    "         --exact, --prefix, --contains\n"
    "                        hanzi: only headwords that are the word, begin with it\n"
    "                        (and are longer), or hold it further on\n"
    "         --exact, --prefix\n"
    "                        pinyin: only readings that are the query, or begin with it\n"
    "         -h, --help     print this help\n"
    "         --version      print the version\n";
inline constexpr const char* kUnknownCommand = "LOOKIX: Unknown command %s\n";
inline constexpr const char* kBadWordLimit =
    "LOOKIX: The word limit must be a number from 1 to 32767, not %s\n";
inline constexpr const char* kWrongArgumentCount = "LOOKIX: Wrong number of arguments for %s\n";
inline constexpr const char* kBadTones = "LOOKIX: --tones takes marks or numbers, not %s\n";
inline constexpr const char* kMarksNeedUtf8 =
    "LOOKIX: Tone marks are UTF-8, and the lines are printed as the dictionary's GB2312 bytes "
    "(--raw, or a locale whose character set is not UTF-8): use --tones numbers or --json\n";
inline constexpr const char* kBadLimit =
    "LOOKIX: The limit must be a number from 1 to 999999999, not %s\n";

// Queries.
inline constexpr const char* kNotHanzi =
    "LOOKIX: \"%s\" is not a headword: 1 to 128 bytes of GB2312 text (hanzi, symbols, ASCII) "
    "without a space, tab, \"[\" or \"/\": give it in UTF-8 in a UTF-8 locale, or as GB2312 "
    "bytes with --raw\n";
inline constexpr const char* kNotPinyin =
    "LOOKIX: \"%s\" is not pinyin: give letters with tone numbers (dian4 nao3), tone marks "
    "(di\xC3\xA0n n\xC7\x8Eo) or none (dian nao), u-umlaut as v or u:\n";
inline constexpr const char* kPinyinContains =
    "LOOKIX: pinyin finds readings that are the query (--exact) or begin with it (--prefix), "
    "not --contains\n";
inline constexpr const char* kNotInGb2312 =
    "LOOKIX: \"%s\" holds hanzi that GB2312 does not have: %s (traditional forms, perhaps); the "
    "dictionary is GB2312: give the simplified form\n";
/// A Chinese word in traditional characters, looked up in simplified ones
/// (also in LOOKIXD's answers, which convert as LOOKIX does).
inline constexpr const char* kLookedUpAs =
    "%s looked up as %s (traditional characters to simplified)";
inline constexpr const char* kNotFound = "LOOKIX: %s not found\n";
inline constexpr const char* kPerhaps = "LOOKIX: perhaps you mean: %s\n";
/// A dictionary out of headword order, and a command that puts it in order:
/// the two header lines stay first, the entries follow by the bytes of
/// their headwords (the C locale compares bytes), equal ones as they were.
inline constexpr const char* kUnordered =
    "LOOKIX: WARNING: %s is not ordered by its headwords, so each Chinese lookup reads all of "
    "it; DICCONV writes dictionaries in order, and this puts one in order:\n"
    "  (head -n 2 %s && tail -n +3 %s | LC_ALL=C sort -s -t ' ' -k 1,1) > ORDERED.DIC\n";

// Indexes that cannot be used.
inline constexpr const char* kWrongKind =
    "LOOKIX: %s is a %s index; %s needs the %s index, which %s writes\n";
/// A message of the reader library, or a text it shares with LOOKIXD.
inline constexpr const char* kLibraryMessage = "LOOKIX: %s\n";
inline constexpr const char* kUnknownLayout =
    "LOOKIX: %s is no index: it does not start like a forward or a reverse index\n";

// Results of check, on standard output.
inline constexpr const char* kCheckOk = "%s: OK\n";
inline constexpr const char* kCheckFault = "%s: FAULT: %s\n";
inline constexpr const char* kCheckOtherLimit =
    "%s: OK, built with word limit %d; look it up with --words %d\n";
inline constexpr const char* kCheckWarning = "%s: WARNING: %s\n";
inline constexpr const char* kCheckFrequencies =
    "%s: OK, %ld of %ld entry lines with a frequency%s\n";
inline constexpr const char* kFrequencyWordLimit = ", word limit %d";
inline constexpr const char* kFrequenciesIgnored = "LOOKIX: WARNING: %s; ranked without it\n";

// Making a frequency file.
inline constexpr const char* kNoConversion =
    "LOOKIX: The C library cannot convert UTF-8 to GB2312 (iconv)\n";
inline constexpr const char* kBadFrequencyLine =
    "LOOKIX: Line %ld of the word list is not \"word count [tag]\" (UTF-8, as "
    "python3-jieba's dict.txt)\n";
inline constexpr const char* kFrequenciesMade =
    "%s: %ld of %ld entry lines with a frequency (%ld words listed, %ld not in GB2312)%s\n";
inline constexpr const char* kIndexDoesNotFit =
    "LOOKIX: %s does not fit %s: %s; rebuild it, or give \"-\" for no forward index\n";

// Dump lines, on standard output.
inline constexpr const char* kDumpKey = "key %d:";
inline constexpr const char* kDumpSlot = "slot %d %02d%02d first %ld:";
inline constexpr const char* kDumpItem = " %ld";
inline constexpr const char* kDumpEnd = "\n";

}  // namespace dix::lookix::msg
