// Every text the reader library gives in its messages, each in exactly one
// place (those of a file it cannot read shared with the programs). Fault
// texts have no line end: callers put them into their own.
#pragma once

#include "base/messages.h"

namespace dix::reader::msg {

// Names of keys and slots inside fault texts.
inline constexpr const char* kKeyLabel = "key %d";
// Takes three numbers: the slot, then two that are padded to two digits and run together, so slot
// 0 with 1 and 1 reads "slot 0 (QWM 0101)".
inline constexpr const char* kSlotLabel = "slot %d (QWM %02d%02d)";
// These two words fit the kind placeholders, as in kWrongKind and kNoIndex.
inline constexpr const char* kForwardKind = "forward";
inline constexpr const char* kReverseKind = "reverse";

// Faults of the file's structure.
inline constexpr const char* kFaultShort =
    "the file is %ld bytes, shorter than its %ld-byte offset table";
// The number is the limit itself, not the size found.
inline constexpr const char* kFaultOversize =
    "the file is more than %ld bytes, larger than any index a build writes";
// The value found comes first, then the expected one, which is the sum of the last two: a 256-byte
// table (0x100) with a bias of 0x10 would give 0x00000110.
inline constexpr const char* kFaultEntry0 =
    "table entry 0 is 0x%08X, expected 0x%08X (the %ld-byte table plus the bias 0x%08X)";
// Kept apart from kFaultEntry0 because the value is a proper start for the other kind of index. In
// order: the value found, its kind, the kind wanted, the value that kind starts with.
inline constexpr const char* kFaultOtherLayout =
    "table entry 0 is 0x%08X, that of a %s index; a %s index starts with 0x%08X";
// Entries carry the bias on top of a file position, so a smaller one stands for no position and is
// shown raw.
inline constexpr const char* kFaultBelowBias = "table entry %ld is 0x%08X, below the bias 0x%08X";
inline constexpr const char* kFaultBeyondFile =
    "table entry %ld points to %ld, beyond the end of the file (%ld bytes)";
// An entry also ends the slot that the entry before it starts: if entry 6 points to 960 and entry
// 7 to 900, that slot would be -60 bytes long. Its label fills the last placeholder.
inline constexpr const char* kFaultDescending =
    "table entry %ld points to %ld, before entry %ld (%ld), so %s would end before it starts";
// The label, in the form of kKeyLabel or kSlotLabel, comes first. A slot of 10 bytes, for
// instance, would be three items and one stray byte.
inline constexpr const char* kFaultOddLength =
    "%s is %ld bytes long (from %ld), not a whole number of 3-byte items";
// The first-entry value lies ahead of the items, so a slot of 2 bytes, say, cannot hold even that.
inline constexpr const char* kFaultNoFirstEntry =
    "%s is %ld bytes long (from %ld), too short for its 3-byte first-entry value";
inline constexpr const char* kFaultTrailerLength =
    "the file ends %ld bytes after the last slot, expected the %ld-byte trailer notice \"%s\"";
inline constexpr const char* kFaultTrailer =
    "the trailer notice at %ld differs from \"%s\" at its byte %ld";
inline constexpr const char* kFaultNoRoomForTrailer =
    "the file is %ld bytes, too short for its %ld-byte table, %ld slots and the trailer notice";
// The notice ends the last slot, so a start beyond it would make that slot's length negative.
inline constexpr const char* kFaultLastSlot = "%s starts at %ld, after the trailer notice at %ld";
inline constexpr const char* kFaultSpareEntry =
    "table entry %ld is 0x%08X, expected 0 (it marks no slot)";

// Faults of the items against the dictionary.
inline constexpr const char* kFaultItemBeyond =
    "%s, item %ld (index byte %ld): offset %ld is past the end of the dictionary (%ld bytes)";
// ResultSet::Emit hands out the bytes from an offset to the end of its line, so an offset inside a
// line would give only the line's tail.
inline constexpr const char* kFaultItemNotLineStart =
    "%s, item %ld (index byte %ld): offset %ld is not at the start of a line of the dictionary";
inline constexpr const char* kFaultItemRepeat =
    "%s, item %ld (index byte %ld): offset %ld repeats the item before it";
// Lists ascend strictly: after 500, another 500 is kFaultItemRepeat and 480 is this fault.
inline constexpr const char* kFaultItemOrder =
    "%s, item %ld (index byte %ld): offset %ld is below the item before it (%ld); lists ascend";
// There is no item number here, since a slot has one such value, ahead of its items.
inline constexpr const char* kFaultFirstBeyond =
    "%s (index byte %ld): first-entry value %ld is past the end of the dictionary (%ld bytes)";
inline constexpr const char* kFaultFirstNotLineStart =
    "%s (index byte %ld): first-entry value %ld is not at the start of a line of the dictionary";

}  // namespace dix::reader::msg

namespace dix::reader::msg {

// Opening the files: the texts every program gives (base/messages.h).
inline constexpr const char* kCantOpen = dix::msg::kFileCantOpen;
inline constexpr const char* kNotRegular = dix::msg::kFileNotRegular;
inline constexpr const char* kTooLarge = dix::msg::kFileTooLarge;
// Takes the name of the file; ResultSet::ReadFailure fills in the dictionary's.
inline constexpr const char* kReadFailed = dix::msg::kFileReadError;
// The second placeholder takes a whole fault text, which is why those carry no line end.
inline constexpr const char* kDamaged = "Index %s is damaged: %s";
inline constexpr const char* kOtherDictionary =
    "Index %s was built from another dictionary than %s, or before it changed: %s";
// The kind found comes before the kind asked for.
inline constexpr const char* kWrongKind = "Index %s is a %s index, not a %s one";
inline constexpr const char* kNoDictionary = "No dictionary was named";
inline constexpr const char* kNoIndexNamed = "No index was named";
inline constexpr const char* kNoIndex = "No %s index was opened";
// These four stand where a message wants a file name, for files handed over as descriptors, which
// bring no path.
inline constexpr const char* kDescriptorDictionary = "dictionary";
inline constexpr const char* kDescriptorForward = "forward index";
inline constexpr const char* kDescriptorReverse = "reverse index";
inline constexpr const char* kDescriptorFrequencies = "frequency file";

// Calls.
inline constexpr const char* kNotAnError = "not an error";
// ResultSet::Next fails with this when no lookup has ended since the set was made or reset.
inline constexpr const char* kMisuse = "bad argument or call out of order";
// 32767 is the largest signed 16-bit value; 0 and 32768 both fall outside the range.
inline constexpr const char* kBadWordLimit = "the word limit must be from 1 to 32767, not %d";
inline constexpr const char* kNoWord =
    "\"%s\" holds no word that is indexed: words of one letter never are, and stop words "
    "only when they stand alone";
// The dots are part of the text, so the second value is to be just the beginning of the query. The
// limit is spelled out here and must be changed along with the check.
inline constexpr const char* kQueryTooLong =
    "the query of %ld bytes (\"%s...\") is longer than the 1023 bytes a builder reads of a line";
inline constexpr const char* kNotHanziWord =
    "the query is not a headword: 1 to 128 bytes of GB2312 text (hanzi, symbols, ASCII) "
    "without a space, tab, \"[\" or \"/\"";
inline constexpr const char* kNotUtf8 =
    "the text is not UTF-8, or holds a character that GB2312 does not have";
inline constexpr const char* kNoRoom = "the converted text does not fit the buffer";
inline constexpr const char* kNotPinyin =
    "the query is not pinyin: letters, tone marks or tone numbers 1 to 5, and spaces, "
    "apostrophes or hyphens between syllables";
inline constexpr const char* kChangedUnderTable =
    "File %s changed since its tables were made: they must be made again";
// The remedy sets this apart from kChangedUnderTable: the file is opened again, rather than its
// tables made again.
inline constexpr const char* kChangedSinceOpen =
    "File %s changed since it was opened: open it again";
inline constexpr const char* kHeldAlready = "the reader holds its files in memory already";
inline constexpr const char* kCursorsOpen =
    "the reader has cursors open: its files are held in memory before the first";
// The item faults above are about offsets a list holds; this one is about an offset a list lacks.
inline constexpr const char* kFaultUnlisted =
    "key %d does not list the read at offset %ld, which holds the keyword \"%s\"";
inline constexpr const char* kOtherReader = "the table was made from another reader";

}  // namespace dix::reader::msg

namespace dix::reader::msg {

// Faults the reader meets in a slot it reads.
inline constexpr const char* kFaultListTooLong =
    "%s is %ld bytes long (from %ld), longer than any list a build writes (%ld bytes)";

}  // namespace dix::reader::msg

namespace dix::reader::msg {

// Warnings about a dictionary.
inline constexpr const char* kWarnOrder =
    "line %ld (offset %ld) sorts before the entry line above it: the dictionary is not ordered "
    "by the bytes of its headwords (as DICCONV writes it), so Chinese lookups read all of it "
    "once to find the lines that begin with a character; LOOKIX hanzi says how to reorder it";
// ResultSet::Keep likewise passes over a line that does not end in a line feed.
inline constexpr const char* kWarnNoEnd =
    "the last line (offset %ld) has no line feed: the builders do not index its last read";
inline constexpr const char* kWarnNotGb2312 =
    "the dictionary does not look like GB2312: bytes that are no GB2312 text: %ld, the first at "
    "offset %ld (0x%02X); a UTF-8 dictionary must be converted (DICCONV) before it is indexed";

}  // namespace dix::reader::msg

namespace dix::reader::msg {

// The frequency file.
inline constexpr const char* kFrequenciesDamaged = "Frequency file %s is damaged: %s";
// The size the file was made for comes before the size of the dictionary at hand.
inline constexpr const char* kFrequenciesOther =
    "Frequency file %s was made for another dictionary (of %ld bytes; this one has %ld)";
inline constexpr const char* kFrequenciesMisfit =
    "Frequency file %s does not fit dictionary %s: the line at offset %ld is not the one it was "
    "made for (the dictionary changed since?)";
// A dictionary edited without a change of length still agrees in size, so kFrequenciesOther cannot
// tell; a checksum over the contents can.
inline constexpr const char* kFrequenciesChecksum =
    "Frequency file %s does not fit dictionary %s: its checksum differs (the dictionary changed "
    "since?)";
inline constexpr const char* kFrequenciesNotLine =
    "Frequency file %s does not fit dictionary %s: record %ld names offset %ld, which starts no "
    "entry line";
inline constexpr const char* kNoMemory = "out of memory";

}  // namespace dix::reader::msg
