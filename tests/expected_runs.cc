/*
 * Builds, apart from the index builders, the bytes and console text that the end-to-end tests
 * compare them with. The index functions grow a table and a slot area side by side, so each table
 * entry comes from the size the slots have reached, and then join them with the notice.
 * FirstEntries supplies the values ReverseIndex needs, and Progress is the piece from which the
 * longer traces are put together.
 */
#include "tests/expected_runs.h"

#include <gtest/gtest.h>

#include "index_format/layout.h"

namespace dix::test {
namespace {

constexpr int kReverseKeys = 6769;
// One entry per slot and a closing one, 27080 bytes in all, which is also where slot 0 starts.
constexpr uint32_t kReverseTableBytes = 6770 * 4;

// Shifting writes the low byte first whatever the byte order of the host.
void Append32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void Append24(std::string& out, uint32_t v) {
  for (int i = 0; i < 3; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

std::string Padded(long value, size_t width) {
  std::string n = std::to_string(value);
  // The test comes before the subtraction because both sizes are unsigned; a number wider than the
  // field is kept whole.
  return std::string(n.size() < width ? width - n.size() : 0, ' ') + n;
}

std::string ForwardIndex(const Lists& lists) {
  std::string table;
  std::string slots;
  for (int key = 0; key <= 9999; ++key) {
    // A key without a list gets the same start as the key after it. With just {1, {5}}, entries 0
    // and 1 hold 40000 and entries 2 to 9999 hold 40003, each plus the bias.
    Append32(table, 40000 + static_cast<uint32_t>(slots.size()) + kOffsetBias);
    if (key == 9999) break;
    auto it = lists.find(key);
    if (it == lists.end()) continue;
    for (uint32_t offset : it->second) Append24(slots, offset);
  }
  return table + slots + "WORDIX.DIC Copyright (C) 1998. All rights reserved.";
}

std::vector<uint32_t> FirstEntries(const Runs& runs, uint32_t length) {
  std::vector<uint32_t> first;
  // resize fills only the new places, so each run covers the slots after the one before it. Runs
  // (1, 62) and (4, 79) give 62 to slots 0 and 1 and 79 to slots 2 to 4. A run out of rising order
  // would cut values off.
  for (const auto& [last, value] : runs) first.resize(static_cast<size_t>(last) + 1, value);
  first.resize(kReverseKeys, length);
  return first;
}

std::string ReverseIndex(const std::vector<uint32_t>& first, const Lists& lists) {
  std::string table;
  std::string slots;
  for (int s = 0; s < kReverseKeys; ++s) {
    Append32(table, kReverseTableBytes + static_cast<uint32_t>(slots.size()) + kOffsetBias);
    // Each slot takes at least these 3 bytes, even without a list, so `first` must hold a value
    // for all 6769 slots.
    Append24(slots, first[static_cast<size_t>(s)]);
    auto it = lists.find(s);
    if (it == lists.end()) continue;
    for (uint32_t offset : it->second) Append24(slots, offset);
  }
  Append32(table, 0);
  return table + slots + "HANZIX.DIC Copyright (C) 1998. All rights reserved.";
}

std::string ForwardBanner(const std::string& index, const std::string& dictionary, int limit) {
  return "WORDIX: Generating English->Chinese Index File " + index + " for " + dictionary +
         " ...\n(MAX=" + std::to_string(limit) + " Words)\n";
}

std::string ReverseBanner(const std::string& index, const std::string& dictionary) {
  return "HANZIX: Generating Chinese->English Index File " + index + " for " + dictionary +
         " ...\n";
}

std::string Progress(long entries, long line) {
  return "entry=" + std::to_string(entries) + " line=" + std::to_string(line) + " \r";
}

std::string ProgressLines(const std::vector<int>& entries) {
  std::string out;
  for (size_t line = 0; line < entries.size(); ++line) {
    out += Progress(entries[line], static_cast<long>(line));
  }
  return out;
}

std::string MaxLen(long bytes) {
  return "\nMAXLEN=" + Padded(bytes, 5) + "\n";
}

std::string WordixFixturePath() {
  return std::string(DIX_FIXTURES) + "/wordix/small.dic";
}

// The step to the next number is what a read added: the second read gave 3 keywords. What the
// eleventh adds is not shown.
const std::vector<int> kWordixFixtureProgress = {0, 0, 3, 5, 6, 6, 7, 9, 10, 11, 13};

const std::vector<FixtureLine> kHanzixFixture = {
    {0, "HANZIX test dictionary\n"},
    {23, "\xB0\xA1\xB0\xA2 [a1 a2] /ah/\n"},  // second read: no entry
    {41, "# comment\n"},
    {51, "\n"},
    {52, "\xA1\xA1 symbol\n"},
    {62, "\xB0\xA1\xB0\xA3\xB0\xA2 [x] /one/\n"},
    {79, "\xB0\xA2\xB0\xA1\xB0\xA1[y]/two/\r\n"},
    {95, "\xB1\xA1 tail"},  // no line feed: never processed
};

std::string CopyHanzixFixture(const ScratchDir& dir) {
  std::string bytes = ReadFile(std::string(DIX_FIXTURES) + "/hanzix/small.dic");
  std::string joined;
  for (const FixtureLine& line : kHanzixFixture) {
    // Checks the offsets written in the table against the running length of the text, as the tests
    // rely on both.
    EXPECT_EQ(line.offset, joined.size());
    joined += line.text;
  }
  EXPECT_EQ(bytes, joined);
  EXPECT_EQ(bytes.size(), 102u);
  WriteFile(dir / "small.dic", bytes);
  return bytes;
}

// The first character of a headword gets no "Adding" line, yet it is counted, so the line at 62
// raises the count to 3 with two additions shown. Len is the size of the list in bytes before the
// addition: the second B0 A1 finds one 3-byte offset there.
std::string HanzixFixtureVerboseScan() {
  const auto& lines = kHanzixFixture;
  return Progress(0, 0) + Progress(0, 1) + Progress(0, 2) + lines[2].text + Progress(0, 3) +
         lines[3].text + Progress(0, 4) + lines[4].text + Progress(0, 5) + lines[5].text +
         "Adding: B0 A3 os=62 Hash=2 Len=0\n"
         "Adding: B0 A2 os=62 Hash=1 Len=0\n" +
         Progress(3, 6) + lines[6].text +
         "Adding: B0 A1 os=79 Hash=0 Len=0\n"
         "Adding: B0 A1 os=79 Hash=0 Len=3\n";
}

}  // namespace dix::test
