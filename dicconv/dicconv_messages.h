// Every text DICCONV prints, each in exactly one place. Texts that DICCONV
// shares with the builders (opening, reading and writing files) are taken
// from base/messages.h with "DICCONV" as the program name.
#pragma once

namespace dix::dicconv::msg {

inline constexpr const char* kProgramName = "DICCONV";

/// Input read when none is named.
inline constexpr const char* kDefaultInput = "cedict_ts.u8";

// The command line.
inline constexpr const char* kUsage =
    "Usage: DICCONV [--strict] [input [output]]\n"
    "Converts a CC-CEDICT-style UTF-8 dictionary into the GB2312 dictionary that WORDIX and\n"
    "HANZIX read. Defaults: input cedict_ts.u8, output NUVRA.DIC.\n"
    "Options: --strict     take senses only as they stand: split none, and leave out every\n"
    "                      entry whose senses GB2312 cannot encode without a rewrite\n"
    "         -h, --help   print this help\n"
    "         --version    print the version\n"
    "A file whose name starts with \"-\" is given as ./-name or after \"--\".\n";

inline constexpr const char* kBanner = "DICCONV: Converting %s to %s ...\n";
inline constexpr const char* kIsTheInput = "DICCONV: File %s is the input; it is not overwritten\n";
inline constexpr const char* kNoConverter =
    "DICCONV: The C library cannot convert UTF-8 to GB2312\n";
inline constexpr const char* kNotUtf8 =
    "DICCONV: Line %ld of %s is not UTF-8; the input must be a UTF-8 dictionary such as "
    "CC-CEDICT\n";
inline constexpr const char* kNothingKept =
    "DICCONV: No entry of %s could be converted; %s not written\n";
inline constexpr const char* kOutputTooLarge =
    "DICCONV: The converted dictionary would reach 16 MiB (16777216 bytes), more than the index "
    "builders take (limit 16777215 bytes); %s not written\n";

// The summary, one line per count.
inline constexpr const char* kKept = "Kept     %7ld entries\n";
inline constexpr const char* kLeftOut = "Left out %7ld %s";
inline constexpr const char* kFirstOnLine = " (first on line %ld)";
inline constexpr const char* kLineEnd = "\n";
inline constexpr const char* kRewrote = "Rewrote  %7ld entries: %s";
inline constexpr const char* kSkipped = "Skipped  %7ld comment and blank lines\n";
inline constexpr const char* kWritten = "Wrote %s: %ld bytes\n";

// Why an entry was left out, in the order the summary lists them.
inline constexpr const char* kReasonHeadword = "headword not in GB2312";
inline constexpr const char* kReasonReading = "reading not in GB2312";
inline constexpr const char* kReasonSenses = "senses not in GB2312";
inline constexpr const char* kReasonTooLong = "longer than 1023 bytes in GB2312";
inline constexpr const char* kReasonMalformed = "malformed";

// What each rewrite of the senses does, in the order they are tried.
inline constexpr const char* kRuleCrossReference = "cross-references to their simplified half";
inline constexpr const char* kRuleTraditional =
    "traditional characters to their simplified partner";
inline constexpr const char* kRuleTypography = "typography to GB2312 or ASCII";
inline constexpr const char* kRuleAlternatives = "alternatives split into senses of their own";
inline constexpr const char* kRuleNote = "notes after a short gloss made senses of their own";
inline constexpr const char* kRuleLeadingNote =
    "notes before a short gloss made a sense of their own";
inline constexpr const char* kRuleContinuation =
    "a word or two that go on with a short gloss made a sense after it";

// The two comment lines that open the converted dictionary.
inline constexpr const char* kTitleOf =
    "# %s: Chinese-English dictionary in GB2312, converted from UTF-8 by DICCONV\n";
inline constexpr const char* kTitleOfDated =
    "# %s (%s): Chinese-English dictionary in GB2312, converted from UTF-8 by DICCONV\n";
inline constexpr const char* kTitlePlain =
    "# Chinese-English dictionary in GB2312, converted from UTF-8 by DICCONV\n";
inline constexpr const char* kLicenseOf = "# License: %s\n";
inline constexpr const char* kLicenseUnknown =
    "# License: not stated in the input; the terms of its source apply\n";

}  // namespace dix::dicconv::msg
