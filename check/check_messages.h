// Every text of the index check, each in exactly one place: what is found
// in an index, without a program's name or a line end, so that LOOKIX
// prints it in its check lines and LOOKIXD in the reason it refuses a set.
#pragma once

namespace dix::check::msg {

// Differences from a build of the dictionary. The last %s of each is
// kWordLimitNote for a forward index, empty for a reverse one.
inline constexpr const char* kWordLimitNote = " with word limit %d";
inline constexpr const char* kFaultBuildFails = "a build of this dictionary%s fails: %s";
inline constexpr const char* kFaultFirstDiffers =
    "%s (index byte %ld): first-entry value %ld, a build of this dictionary%s writes %ld";
inline constexpr const char* kFaultItemDiffers =
    "%s, item %ld (index byte %ld): offset %ld, a build of this dictionary%s lists %ld there";
inline constexpr const char* kFaultListShort =
    "%s ends after %ld items, a build of this dictionary%s lists %ld, the next being offset %ld";
inline constexpr const char* kFaultListLong =
    "%s, item %ld (index byte %ld): offset %ld is one too many, a build of this dictionary%s "
    "lists %ld items";
inline constexpr const char* kFaultSizeDiffers =
    "the file is %ld bytes, a build of this dictionary%s writes %ld";
inline constexpr const char* kFaultByteDiffers =
    "byte %ld is 0x%02X, a build of this dictionary%s writes 0x%02X";

}  // namespace dix::check::msg
