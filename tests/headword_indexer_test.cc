#include "hanzix/headword_indexer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/console.h"
#include "builder/block_allocator.h"
#include "builder/builder_values.h"
#include "builder/posting_store.h"
#include "tests/budget_allocator.h"

namespace dix {
namespace {

using Lists = std::map<int, std::vector<int32_t>>;
using Firsts = std::map<int, int32_t>;

// The reverse store and the indexer over it, with every add reported (as in
// a verbose run) so that each offer can be seen.
struct Harness {
  explicit Harness(BlockAllocator& allocator) : store(kReverseBuilder, allocator, console) {
    store.set_report_above(-1);
    indexer = std::make_unique<HeadwordIndexer>(store, counters);
  }

  // Hands `line` over in a buffer of exactly its size plus the NUL, so that a
  // read past the NUL is caught by the address sanitizer.
  void Entry(const std::string& line, int32_t offset) {
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    indexer->EntryLine(text.data(), offset);
  }

  Firsts NonZeroFirsts() const {
    Firsts out;
    for (int s = 0; s < kSlots; ++s) {
      if (indexer->first_entries()[s] != 0) out[s] = indexer->first_entries()[s];
    }
    return out;
  }

  Lists NonEmptyLists() const {
    Lists out;
    for (int s = 0; s < kSlots; ++s) {
      auto list = store.List(s);
      EXPECT_EQ(list.size() % 3, 0u);
      for (size_t i = 0; i + 3 <= list.size(); i += 3) {
        out[s].push_back(list[i] | (list[i + 1] << 8) | (list[i + 2] << 16));
      }
    }
    return out;
  }

  Console console{-1};
  PostingStore store;
  RunCounters counters;
  std::unique_ptr<HeadwordIndexer> indexer;
};

struct ScanCase {
  const char* name;
  std::string line;
  Firsts firsts;
  Lists lists;
  int entries;         // the entry line itself plus each offer
  std::string report;  // one report line per offer
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ScanCase& c, std::ostream* os) {
  *os << c.name;
}

// Each line is taken at offset 100. Adjacent string literals keep a hex
// escape from swallowing the letters after it.
const std::string kLong(2044, 'a');

const ScanCase kScanCases[] = {
    {"RepeatedFirstCharacterIsNotPosted", "\xB0\xA1\xB0\xA1 [a a] /x/\n", {{0, 100}}, {}, 1, ""},
    {"RepeatedLaterCharacterIsKeptOnce",
     "\xB0\xA1\xB0\xA2\xB0\xA2 [a b b] /x/\n",
     {{0, 100}},
     {{1, {100}}},
     3,
     "Adding: B0 A2 os=100 Hash=1 Len=0\n"
     "Adding: B0 A2 os=100 Hash=1 Len=3\n"},
    {"SymbolInHeadwordGivesNothing",
     "\xB0\xA1\xA1\xA4\xB0\xA2\xB0\xA3 [a b c] /x/\n",
     {{0, 100}},
     {{1, {100}}, {2, {100}}},
     3,
     "Adding: B0 A2 os=100 Hash=1 Len=0\n"
     "Adding: B0 A3 os=100 Hash=2 Len=0\n"},
    {"SymbolTrailByteIsSkippedWithIt",
     "\xB0\xA1\xA1\xB2\xB0\xA2\n",
     {{0, 100}},
     {{1, {100}}},
     2,
     "Adding: B0 A2 os=100 Hash=1 Len=0\n"},
    {"AsciiInsideHeadwordSteppedOneByte",
     "\xB0\xA1"
     "a\xB0\xA2"
     "7\xB0\xA3 \xB0\xA4\r\xB0\xA5\n",
     {{0, 100}},
     {{1, {100}}, {2, {100}}, {3, {100}}, {4, {100}}},
     5,
     "Adding: B0 A2 os=100 Hash=1 Len=0\n"
     "Adding: B0 A3 os=100 Hash=2 Len=0\n"
     "Adding: B0 A4 os=100 Hash=3 Len=0\n"
     "Adding: B0 A5 os=100 Hash=4 Len=0\n"},
    {"HighControlBytesSteppedOneByte",
     "\xB0\xA1\x80\xB0\xA2\xA0\xB0\xA3\n",
     {{0, 100}},
     {{1, {100}}, {2, {100}}},
     3,
     "Adding: B0 A2 os=100 Hash=1 Len=0\n"
     "Adding: B0 A3 os=100 Hash=2 Len=0\n"},
    {"BracketWithoutSpaceStops",
     "\xB0\xA1\xB0\xA2[\xB0\xA3] /\xB0\xA4/\n",
     {{0, 100}},
     {{1, {100}}},
     2,
     "Adding: B0 A2 os=100 Hash=1 Len=0\n"},
    {"SlashStopsWithoutReading",
     "\xB0\xA1\xB0\xA2/\xB0\xA3/\n",
     {{0, 100}},
     {{1, {100}}},
     2,
     "Adding: B0 A2 os=100 Hash=1 Len=0\n"},
    {"NeitherRunsToLineFeed",
     "\xB0\xA1\xB0\xA2 x \xB0\xA3\n\xB0\xA4",
     {{0, 100}},
     {{1, {100}}, {2, {100}}},
     3,
     "Adding: B0 A2 os=100 Hash=1 Len=0\n"
     "Adding: B0 A3 os=100 Hash=2 Len=0\n"},
    {"NeitherNorLineFeedRunsToTheEnd",
     "\xB0\xA1\xB0\xA2\xB0\xA3",
     {{0, 100}},
     {{1, {100}}, {2, {100}}},
     3,
     "Adding: B0 A2 os=100 Hash=1 Len=0\n"
     "Adding: B0 A3 os=100 Hash=2 Len=0\n"},
    {"LeadByteBeforeLineFeedTakesIt",
     "\xB0\xA1\xC0\n",
     {{0, 100}},
     {{1353, {100}}},
     2,
     "Adding: C0 A os=100 Hash=1353 Len=0\n"},
    {"TrailFFPostsUnderNextRow",
     "\xB0\xA1\xB0\xFF\n",
     {{0, 100}},
     {{94, {100}}},
     2,
     "Adding: B0 FF os=100 Hash=94 Len=0\n"},
    {"LeadB2AtPieceEndTakesTheNul",
     "\xB0\xA1" + kLong + "\xB2",
     {{0, 100}},
     {{27, {100}}},
     2,
     "Adding: B2 0 os=100 Hash=27 Len=0\n"},
    {"LeadB0AtPieceEndGivesNothing", "\xB0\xA1" + kLong + "\xB0", {{0, 100}}, {}, 1, ""},
    {"SymbolLeadAtPieceEnd", "\xB0\xA1" + kLong + "\xA1", {{0, 100}}, {}, 1, ""},
    {"InvalidLaterSlotsAreNotCounted",
     "\xB0\xA1\xF8\xA2\xB0\xA0\xF8\xA1\xB1\x41\n",
     {{0, 100}},
     {{6768, {100}}},
     2,
     "Adding: F8 A1 os=100 Hash=6768 Len=0\n"},
    {"InvalidFirstStillCountsAndScans",
     "\xF8\xA2\xB0\xA1\xB0\xA1\n",
     {},
     {{0, {100}}},
     3,
     "Adding: B0 A1 os=100 Hash=0 Len=0\n"
     "Adding: B0 A1 os=100 Hash=0 Len=3\n"},
    {"FirstCharacterWhateverItsSecondByte", "\xC0\n", {{1353, 100}}, {}, 1, ""},
    // The NUL after a lone lead byte serves as its second byte: B5 00.
    {"LoneLeadByteTakesTheNul", "\xB5", {{309, 100}}, {}, 1, ""},
};

class HeadwordScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(HeadwordScanTest, PostsAndCounts) {
  const ScanCase& c = GetParam();
  HeapAllocator heap;
  Harness h(heap);
  h.Entry(c.line, 100);
  EXPECT_EQ(h.NonZeroFirsts(), c.firsts);
  EXPECT_EQ(h.NonEmptyLists(), c.lists);
  EXPECT_EQ(h.counters.entries, c.entries);
  EXPECT_EQ(h.counters.lines, 0);
  EXPECT_EQ(h.console.captured(), c.report);
  EXPECT_EQ(h.indexer->first_entries()[kSlots], 0);
}

INSTANTIATE_TEST_SUITE_P(Headword, HeadwordScanTest, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeadwordIndexerTest, OnlyTheFirstEntryOfACharacterIsRemembered) {
  HeapAllocator heap;
  Harness h(heap);
  h.Entry("\xB0\xA2\xB0\xA1\n", 50);  // slot 0 only posted here
  h.Entry("\xB0\xA1\xB0\xA3\n", 80);  // first entry starting with slot 0
  h.Entry("\xB0\xA1\xB0\xA3\n", 90);
  h.Entry("\xB0\xA2\n", 95);
  EXPECT_EQ(h.NonZeroFirsts(), (Firsts{{0, 80}, {1, 50}}));
  EXPECT_EQ(h.NonEmptyLists(), (Lists{{0, {50}}, {2, {80, 90}}}));
  EXPECT_EQ(h.counters.entries, 4 + 3);
}

// Spills by dropping every list, as a spill to disk does.
class DroppingSpill : public SpillTarget {
 public:
  void Spill(PostingStore& store) override {
    ++spills;
    for (int key = 0; key < store.keys(); ++key) store.Release(key);
  }
  int spills = 0;
};

TEST(HeadwordIndexerTest, RepeatedOfferTakesANewBlockAndCanSpill) {
  // Room for one item: the repeat of B0 A2 finds its offset in the list but
  // still asks for a block, spills, and is added afresh to the empty store.
  BudgetAllocator budget(3);
  Harness h(budget);
  DroppingSpill spill;
  h.store.set_spill_target(&spill);
  h.Entry("\xB0\xA1\xB0\xA2\xB0\xA2\n", 100);
  EXPECT_EQ(spill.spills, 1);
  EXPECT_EQ(h.NonEmptyLists(), (Lists{{1, {100}}}));
  EXPECT_EQ(h.counters.entries, 3);
  EXPECT_EQ(h.console.captured(),
            "Adding: B0 A2 os=100 Hash=1 Len=0\n"
            "Adding: B0 A2 os=100 Hash=1 Len=3\n"
            "Adding: B0 A2 os=100 Hash=1 Len=0\n");
}

// Fix-up: each slot without an entry takes the value of the next one; the
// slot after the last holds the dictionary length.
struct FixupCase {
  const char* name;
  std::vector<std::pair<std::string, int32_t>> entries;  // line, offset
  int32_t length;
  // (last slot, value) runs in rising order; slots after the last run
  // hold the dictionary length.
  std::vector<std::pair<int, int32_t>> runs;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const FixupCase& c, std::ostream* os) {
  *os << c.name;
}

const FixupCase kFixupCases[] = {
    {"SingleLastHanzi", {{"\xF7\xFE [x] /y/\n", 40}}, 60, {{6767, 40}}},
    {"TwoEntriesOutOfOrder",
     {{"\xB0\xB5 [a] /b/\n", 18}, {"\xB0\xA6 [c] /d/\n", 29}},
     40,
     {{5, 29}, {20, 18}}},
    {"NoEntries", {}, 77, {}},
    {"FirstAndLastKey", {{"\xB0\xA1\n", 10}, {"\xF8\xA1\n", 20}}, 30, {{0, 10}, {6768, 20}}},
};

class FixupTest : public ::testing::TestWithParam<FixupCase> {};

TEST_P(FixupTest, FillsEveryEmptySlotFromTheNext) {
  const FixupCase& c = GetParam();
  HeapAllocator heap;
  Harness h(heap);
  for (const auto& [line, offset] : c.entries) h.Entry(line, offset);
  h.indexer->set_dictionary_length(c.length);
  h.indexer->Fixup(h.console, false);
  std::vector<int32_t> expected;
  for (const auto& [last, value] : c.runs) expected.resize(static_cast<size_t>(last) + 1, value);
  expected.resize(kSlots + 1, c.length);
  std::vector<int32_t> actual(h.indexer->first_entries(), h.indexer->first_entries() + kSlots + 1);
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(h.console.captured(), "");
}

INSTANTIATE_TEST_SUITE_P(Headword, FixupTest, ::testing::ValuesIn(kFixupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeadwordIndexerTest, VerboseFixupPrintsEverySlotDownward) {
  HeapAllocator heap;
  Harness h(heap);
  h.indexer->set_dictionary_length(5);
  h.indexer->Fixup(h.console, true);
  std::string expected;
  for (int s = 6769; s >= 0; --s) {
    std::string n = std::to_string(s);
    expected += "Fixup Index: " + std::string(4 - std::min<size_t>(4, n.size()), ' ') + n + "\n";
  }
  EXPECT_EQ(h.console.captured(), expected);
}

}  // namespace
}  // namespace dix
