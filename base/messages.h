// Every text the builders print, each in exactly one place. Texts that start
// with "%s: " take the program name (WORDIX, HANZIX) first.
#pragma once

namespace dix::msg {

// The command line.
inline constexpr const char* kForwardUsage =
    "Usage: WORDIX [dictionary [index [word-limit [report-threshold]]]]\n"
    "       WORDIX -h | --help | --version\n"
    "Builds the English->Chinese index of a GB2312 dictionary.\n"
    "  dictionary        the dictionary to read (default NUVRA.DIC)\n"
    "  index             the index file to write (default WORDIX.DIC)\n"
    "  word-limit        senses with more words are not indexed (default 2)\n"
    "  report-threshold  report every add to a list longer than this many bytes\n"
    "                    (at least 100; default no reports)\n";
inline constexpr const char* kReverseUsage =
    "Usage: HANZIX [dictionary [index [verbose]]]\n"
    "       HANZIX -h | --help | --version\n"
    "Builds the Chinese->English index of a GB2312 dictionary.\n"
    "  dictionary  the dictionary to read (default NUVRA.DIC)\n"
    "  index       the index file to write (default HANZIX.DIC)\n"
    "  verbose     any third argument traces the run\n";
inline constexpr const char* kVersionLine = "%s %s\n";
/// Followed by the program's usage.
inline constexpr const char* kUnknownOption =
    "%s: Unknown option %s (a file of that name is given as ./%s)\n";

// Opening and reading a file: what every program says of one it cannot
// read, the programs after their name (kProgramLine), the reader library
// in its messages.
inline constexpr const char* kProgramLine = "%s: %s\n";
inline constexpr const char* kFileCantOpen = "Can't open file %s for reading";
inline constexpr const char* kFileNotRegular = "File %s is not a regular file";
inline constexpr const char* kFileTooLarge = "File %s is too large (limit 16777215 bytes)";
inline constexpr const char* kFileReadError = "Error reading file %s";
/// An option given last, without its value (LOOKIX, LOOKIXD).
inline constexpr const char* kOptionNeedsValue = "Option %s needs a value";

// Opening and reading the dictionary.
inline constexpr const char* kNotGb2312Warning =
    "%s: WARNING: %s does not look like GB2312: %ld entry lines start with bytes that are no "
    "GB2312 text, the first at offset %ld; a UTF-8 dictionary must be converted (DICCONV) before "
    "it is indexed\n";
inline constexpr const char* kIsTheDictionary =
    "%s: File %s is the dictionary; it is not overwritten\n";
inline constexpr const char* kIsATemporaryFile =
    "%s: File %s is a temporary file name; the index needs another\n";

// The scan.
inline constexpr const char* kProgress = "entry=%ld line=%ld \r";
inline constexpr const char* kForwardBanner =
    "%s: Generating English->Chinese Index File %s for %s ...\n(MAX=%d Words)\n";
inline constexpr const char* kReverseBanner =
    "%s: Generating Chinese->English Index File %s for %s ...\n";
inline constexpr const char* kForwardReport = "Add: os=%ld Hash=%d Len=%d -> %s\n";
inline constexpr const char* kReverseReport = "Adding: %X %X os=%ld Hash=%d Len=%d\n";
inline constexpr const char* kNotEnoughMemory = "Not enough memory!\n";

// The index file.
inline constexpr const char* kCantOpenForWriting = "%s: Can't open file %s for writing\n";
inline constexpr const char* kWritingError = "Writing Error or Disk Full!\n";
/// Console output that could not be written: the program, the stream, why.
inline constexpr const char* kOutputLost = "%s: Error writing %s: %s\n";
inline constexpr const char* kMaxLen = "\nMAXLEN=%5ld\n";

// Temporary index files.
inline constexpr const char* kSpillStart = "\nWriting to temporary file: %s\n";
inline constexpr const char* kWaitingForAnotherRun =
    "%s: Waiting for another run in this directory to finish with %s ...\n";
inline constexpr const char* kCantCreateTemporary = "Can't open file for writing: %s\n";
inline constexpr const char* kCantReopenTemporary = "Can't open file for reading: %s\n";
inline constexpr const char* kCantReadTemporary = "Can't read temporary file: %s\n";
inline constexpr const char* kSpillProgress = "%d\r";
inline constexpr const char* kSpillVerbose = "Writing: Hash=%d Len=%d\n";
inline constexpr const char* kForwardTooMany = "Too many temporary files!";
inline constexpr const char* kReverseTooMany =
    "Too many temporary files! Consider free more RAM before run it again\n";
inline constexpr const char* kJoinStart = "Now joining %d temporary files, please wait...\n";
inline constexpr const char* kJoinProgress = "%5d\r";
inline constexpr const char* kSeekFailed = "Seek() Failed!\n";
inline constexpr const char* kForwardOverflow = "Internal buffer overflow!\n";
inline constexpr const char* kReverseOverflow = "Internal buffer overflow at QWM: %02d%02d !\n";
inline constexpr const char* kForwardJoinReport = "Done! \nMAXLEN=%5ld\n";
inline constexpr const char* kReverseJoinReport = "\nMAXLEN=%5ld CHAR=%ld\n";

// The reverse builder's verbose trace.
inline constexpr const char* kAboutToOpen = "About to Open Output file\n";
inline constexpr const char* kFileOpened = "File %s Opened\n";
inline constexpr const char* kAboutToWrite = "About to write Output file\n";
inline constexpr const char* kFixup = "Fixup Index: %4d\n";

}  // namespace dix::msg
