// What the builders should write and print, worked out by hand for the
// end-to-end tests: final indexes laid out from their lists, the console
// lines, and the runs on the two fixture dictionaries.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace dix::test {

/// Posting lists by key.
using Lists = std::map<int, std::vector<uint32_t>>;
/// (last slot, value) runs of first-entry values in rising order; the slots
/// after the last run hold the dictionary length, as the fix-up leaves them.
using Runs = std::vector<std::pair<int, uint32_t>>;

/// A forward index laid out from its lists: 10000 table entries (slot
/// starts plus the bias, the last one marking the notice), then the slots of
/// keys 0..9998, then the notice.
std::string ForwardIndex(const Lists& lists);

/// The first-entry values of every reverse slot for `runs`.
std::vector<uint32_t> FirstEntries(const Runs& runs, uint32_t length);
/// The reverse index for the given first entries and lists: 6770 table
/// entries (slot start plus the bias; the last one 0), then per slot the
/// 3-byte first entry and its list, then the trailer notice.
std::string ReverseIndex(const std::vector<uint32_t>& first, const Lists& lists);

std::string ForwardBanner(const std::string& index, const std::string& dictionary, int limit = 2);
std::string ReverseBanner(const std::string& index, const std::string& dictionary);
/// One progress line of the scan.
std::string Progress(long entries, long line);
/// A progress line per read, with the entries counted before it.
std::string ProgressLines(const std::vector<int>& entries);
/// `value` right-aligned in `width` columns, as "%5ld" prints it.
std::string Padded(long value, size_t width);
/// The closing report of a run without spills.
std::string MaxLen(long bytes);

/// tests/fixtures/wordix/small.dic, and the keywords handed to the store
/// before each of its 11 reads.
std::string WordixFixturePath();
extern const std::vector<int> kWordixFixtureProgress;

/// Copies tests/fixtures/hanzix/small.dic to small.dic in `dir`, checking
/// that it is still the one the tests describe; returns its bytes.
std::string CopyHanzixFixture(const ScratchDir& dir);
/// Its lines, each with its offset.
struct FixtureLine {
  uint32_t offset;
  std::string text;
};
extern const std::vector<FixtureLine> kHanzixFixture;
/// The verbose trace of HANZIX on it, up to the last line read.
std::string HanzixFixtureVerboseScan();

}  // namespace dix::test
