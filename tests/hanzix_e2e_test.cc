// HANZIX run end to end: the built program on real files, and a few runs
// in-process where the memory seam or the file system seam is needed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/file_system.h"
#include "builder/block_allocator.h"
#include "builder/builder_values.h"
#include "hanzix/hanzix_run.h"
#include "tests/budget_allocator.h"
#include "tests/expected_runs.h"
#include "tests/test_support.h"

namespace dix {
namespace {

using test::FirstEntries;
using test::HanzixPath;
using test::Le24;
using test::Le32;
using test::ListDir;
using test::Lists;
using test::MaxLen;
using test::Padded;
using test::ProgramResult;
using test::Progress;
using test::ReadFile;
using test::ReverseIndex;
using test::Runs;
using test::ScratchDir;
using test::WriteFile;

// --- Runs of the built program, table-driven -------------------------------

struct RunCase {
  const char* name;
  std::string dictionary;
  Runs runs;
  Lists lists;
  std::string progress;  // every progress line of the scan
  long maxlen;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kHeader =
    "h\n"
    "h\n";  // two header reads, offsets 0 and 2

std::vector<RunCase> RunCases() {
  const std::string a2042(2042, 'a');
  return {
      {"HeaderLinesAreNeverEntries",
       // offsets 0, 5, 14; length 19
       "\xB0\xA1\xB0\xA2\n"
       "\xB0\xA3\xB0\xA4 [x]\n"
       "\xB0\xA5\xB0\xA1\n",
       {{4, 14}},
       {{0, {14}}},
       Progress(0, 0) + Progress(0, 1) + Progress(0, 2),
       3},
      {"LongFirstLineIsBothHeaderReads",
       // pieces at 0 (2047 bytes) and 2047 ("B0 A2 \n"), then lines at 2050
       // and 2059; length 2065
       "\xB0\xA1" + std::string(2045, 'a') + "\xB0\xA2\n" + "\xB1\xA1\xB0\xA1 [x]\n" + "# end\n",
       {{94, 2050}},
       {{0, {2050}}},
       Progress(0, 0) + Progress(0, 1) + Progress(0, 2) + Progress(2, 3),
       3},
      {"LastLineOf2046BytesIsNotRead",
       kHeader + "\xB0\xA1\xB0\xA2" + a2042,
       {},
       {},
       Progress(0, 0) + Progress(0, 1),
       0},
      {"LastLineOf2047BytesIsRead",
       kHeader + "\xB0\xA1\xB0\xA2" + a2042 + "a",
       {{0, 4}},
       {{1, {4}}},
       Progress(0, 0) + Progress(0, 1) + Progress(0, 2),
       3},
      {"LastLineOf2048BytesLosesItsLastByte",
       // the lost byte B5 would start an entry of slot 309 (B5 00)
       kHeader + "\xB0\xA1\xB0\xA2" + a2042 + "a" + "\xB5",
       {{0, 4}},
       {{1, {4}}},
       Progress(0, 0) + Progress(0, 1) + Progress(0, 2),
       3},
      {"LeadByteEndingAPieceTakesTheNul",
       // B2 00 is slot 27; the second piece "A1 \n" at 2051 is no entry
       kHeader + "\xB0\xA1" + a2042 + "aa" + "\xB2" + "\xA1\n",
       {{0, 4}},
       {{27, {4}}},
       Progress(0, 0) + Progress(0, 1) + Progress(0, 2) + Progress(2, 3),
       3},
      {"TrailByteStartsAnEntryPiece",
       // B0 00 is no slot; the second piece "B1 A1 \n" at 2051 is an entry
       kHeader + "\xB0\xA1" + a2042 + "aa" + "\xB0" + "\xB1\xA1\n",
       {{0, 4}, {94, 2051}},
       {},
       Progress(0, 0) + Progress(0, 1) + Progress(0, 2) + Progress(1, 3),
       0},
      {"LinesNotStartingWithAHanziAreCountedOnly",
       // symbol, empty, last symbol row, ASCII; then an entry at 19
       kHeader + "\xA1\xA1\xB0\xA1\n" + "\n" + "\xAF\xFE\xB0\xA3\n" + "a\xB0\xA4\n" + "\xB0\xA2\n",
       {{1, 19}},
       {},
       Progress(0, 0) + Progress(0, 1) + Progress(0, 2) + Progress(0, 3) + Progress(0, 4) +
           Progress(0, 5) + Progress(0, 6),
       0},
      {"EmptyDictionary", "", {}, {}, "", 0},
      {"OnlyTheHeaderLines",
       "a\n"
       "b\n",
       {},
       {},
       Progress(0, 0) + Progress(0, 1),
       0},
      {"EntryCounterAndCarriageReturn",
       // 4: first B0 A1, posts 1 and 2 (3); 15: first B0 A2, offers slot 0
       // twice (3); 22: first B0 A3, nothing after it but the CR (1)
       kHeader + "\xB0\xA1\xB0\xA2\xB0\xA3 [a]\n" + "\xB0\xA2\xB0\xA1\xB0\xA1\n" + "\xB0\xA3\r\n" +
           "# end\n",
       {{0, 4}, {1, 15}, {2, 22}},
       {{0, {15}}, {1, {4}}, {2, {4}}},
       Progress(0, 0) + Progress(0, 1) + Progress(0, 2) + Progress(3, 3) + Progress(6, 4) +
           Progress(7, 5),
       3},
  };
}

class HanzixRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(HanzixRunTest, WritesTheIndexWorkedOutByHand) {
  const RunCase& c = GetParam();
  ScratchDir dir;
  WriteFile(dir / "d.dic", c.dictionary);
  ProgramResult r = test::RunProgram(HanzixPath(), {"d.dic", "i.dic"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, test::ReverseBanner("i.dic", "d.dic") + c.progress + MaxLen(c.maxlen));
  auto length = static_cast<uint32_t>(c.dictionary.size());
  std::string index = ReadFile(dir / "i.dic");
  EXPECT_TRUE(index == ReverseIndex(FirstEntries(c.runs, length), c.lists))
      << "index of " << index.size() << " bytes differs";
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"d.dic", "i.dic"}));
  test::ExpectChecksOk(dir.path(), "d.dic", "-", "i.dic");
}

INSTANTIATE_TEST_SUITE_P(Hanzix, HanzixRunTest, ::testing::ValuesIn(RunCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HanzixLayoutTest, TableSlotsAndTrailer) {
  // Lists: slot 1 has one item, slot 2 two; first entries at 4 and 11.
  std::string dictionary = kHeader + "\xB0\xA1\xB0\xA2\xB0\xA3\n" + "\xB0\xA5\xB0\xA3\n";
  ASSERT_EQ(dictionary.size(), 16u);
  ScratchDir dir;
  WriteFile(dir / "d.dic", dictionary);
  ProgramResult r = test::RunProgram(HanzixPath(), {"d.dic", "i.dic"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.output;
  std::string index = ReadFile(dir / "i.dic");
  const std::string notice = kReverseBuilder.trailer_notice();
  EXPECT_EQ(notice.rfind("HANZIX.DIC", 0), 0u);
  EXPECT_NE(notice.find("1998"), std::string::npos);
  EXPECT_EQ(notice.find_first_of(std::string("\n\0", 2)), std::string::npos);
  ASSERT_EQ(index.size(), 27080 + 6769 * 3 + 3 * 3 + notice.size());

  EXPECT_EQ(Le32(index, 0), 27080 + kOffsetBias);
  EXPECT_EQ(Le32(index, 4 * 6769), 0u);
  for (uint32_t s = 0; s < 6769; ++s) {
    uint32_t start = Le32(index, 4 * s) - kOffsetBias;
    uint32_t end = s < 6768 ? Le32(index, 4 * (s + 1)) - kOffsetBias
                            : static_cast<uint32_t>(index.size() - notice.size());
    uint32_t list = s == 1 ? 3 : s == 2 ? 6 : 0;
    ASSERT_EQ(end - start, 3 + list) << s;
    uint32_t first = s == 0 ? 4 : s <= 4 ? 11 : 16;
    ASSERT_EQ(Le24(index, start), first) << s;
  }
  uint32_t slot2 = Le32(index, 8) - kOffsetBias;
  EXPECT_EQ(Le24(index, slot2 + 3), 4u);
  EXPECT_EQ(Le24(index, slot2 + 6), 11u);
  EXPECT_EQ(index.substr(index.size() - notice.size()), notice);
  test::ExpectChecksOk(dir.path(), "d.dic", "-", "i.dic");
}

// --- The verbose trace, on the fixture --------------------------------------

constexpr uint32_t kSmallLength = 102;

// Slot 0 starts the entry at 62, slot 1 the one at 79; 62 posts slots 2 and
// 1, 79 posts slot 0 (offered twice).
std::string SmallIndex() {
  return ReverseIndex(FirstEntries({{0, 62}, {1, 79}}, kSmallLength),
                      {{0, {79}}, {1, {62}}, {2, {62}}});
}

/// Runs HANZIX on a copy of the fixture with `args`; expects it to print
/// `expected` and to write the fixture's index to out.dic, which LOOKIX
/// finds sound. Failures name the caller's line.
void ExpectSmallRun(const std::vector<std::string>& args, const std::string& expected,
                    test::CallSite where = {}) {
  ::testing::ScopedTrace trace(where.file, where.line, "HANZIX on the fixture");
  ScratchDir dir;
  test::CopyHanzixFixture(dir);
  ProgramResult r = test::RunProgram(HanzixPath(), args, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, expected);
  EXPECT_TRUE(ReadFile(dir / "out.dic") == SmallIndex());
  test::ExpectChecksOk(dir.path(), "small.dic", "-", "out.dic");
}

TEST(HanzixVerboseTest, TracesEveryStep) {
  std::string expected = test::ReverseBanner("out.dic", "small.dic") +
                         test::HanzixFixtureVerboseScan() +
                         "About to Open Output file\n"
                         "File out.dic Opened\n";
  for (int s = 6769; s >= 0; --s) expected += "Fixup Index: " + Padded(s, 4) + "\n";
  expected += "About to write Output file\n" + MaxLen(3);
  ExpectSmallRun({"small.dic", "out.dic", "x"}, expected);
}

TEST(HanzixVerboseTest, AnyThirdArgumentTurnsItOnAndExtraArgumentsAreIgnored) {
  ScratchDir dir;
  test::CopyHanzixFixture(dir);
  ProgramResult r =
      test::RunProgram(HanzixPath(), {"small.dic", "out.dic", "0", "more"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.find(test::ReverseBanner("out.dic", "small.dic") +
                          test::HanzixFixtureVerboseScan() + "About to Open Output file\n"),
            0u);
  test::ExpectChecksOk(dir.path(), "small.dic", "-", "out.dic");
}

TEST(HanzixVerboseTest, WithoutThirdArgumentOnlyProgress) {
  std::string expected = test::ReverseBanner("out.dic", "small.dic");
  for (int line = 0; line <= 6; ++line) expected += Progress(line == 6 ? 3 : 0, line);
  expected += MaxLen(3);
  ExpectSmallRun({"small.dic", "out.dic"}, expected);
}

TEST(HanzixVerboseTest, DefaultFileNames) {
  ScratchDir dir;
  std::string bytes = test::CopyHanzixFixture(dir);
  WriteFile(dir / "NUVRA.DIC", bytes);
  ProgramResult r = test::RunProgram(HanzixPath(), {}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.rfind(test::ReverseBanner("HANZIX.DIC", "NUVRA.DIC"), 0), 0u);
  EXPECT_TRUE(ReadFile(dir / "HANZIX.DIC") == SmallIndex());
  test::ExpectChecksOk(dir.path(), "NUVRA.DIC", "-", "HANZIX.DIC");
}

// --- Spills and joins, in-process --------------------------------------------

ProgramResult RunIn(const ScratchDir& dir, BlockAllocator& allocator, std::vector<const char*> args,
                    FileSystem& fs = RealFileSystem()) {
  test::ScopedChdir cd(dir.path());
  Console console(-1);
  args.insert(args.begin(), "HANZIX");
  int status = RunHanzix(static_cast<int>(args.size()), args.data(), fs, allocator, console);
  return {status, console.captured()};
}

TEST(HanzixSpillTest, SpillingRunWritesTheSameIndexAsADirectRun) {
  // Offsets 4, 11, 18; length 27. With room for one item at a time every
  // offer after the first of a batch spills, repeats included:
  //   4: slot 1 [4], its repeat spills (000), slot 1 [4] again
  //  11: slot 3 spills (001), slot 5 spills (002)
  //  18: slot 3 spills (003), slot 5 spills (004), its repeat spills (005)
  // and the end spills once more (006). The join keeps one copy of an
  // offset that two neighbouring files both end and start with.
  std::string dictionary = kHeader + "\xB0\xA1\xB0\xA2\xB0\xA2\n" + "\xB0\xA5\xB0\xA4\xB0\xA6\n" +
                           "\xB0\xA2\xB0\xA4\xB0\xA6\xB0\xA6\n";
  ASSERT_EQ(dictionary.size(), 27u);
  ScratchDir dir;
  WriteFile(dir / "d.dic", dictionary);

  BudgetAllocator budget(3);
  ProgramResult spilled = RunIn(dir, budget, {"d.dic", "spilled.dic"});
  HeapAllocator heap;
  ProgramResult direct = RunIn(dir, heap, {"d.dic", "direct.dic"});

  EXPECT_EQ(spilled.status, 0) << spilled.output;
  EXPECT_EQ(direct.status, 0) << direct.output;
  std::string expected = ReverseIndex(FirstEntries({{0, 4}, {1, 18}, {4, 11}}, 27),
                                      {{1, {4}}, {3, {11, 18}}, {5, {11, 18}}});
  std::string index = ReadFile(dir / "spilled.dic");
  EXPECT_TRUE(index == ReadFile(dir / "direct.dic"));
  EXPECT_TRUE(index == expected);
  EXPECT_EQ(Le32(index, 4 * 6769), 0u);

  EXPECT_NE(spilled.output.find("\nWriting to temporary file: HANZIX.000\n"), std::string::npos);
  EXPECT_NE(spilled.output.find("\nWriting to temporary file: HANZIX.006\n"), std::string::npos);
  EXPECT_NE(spilled.output.find("Now joining 7 temporary files, please wait...\n"),
            std::string::npos);
  // Slots 3 and 5 share the longest list; the lower one is named.
  const std::string report = "\nMAXLEN=    6 CHAR=3\n";
  ASSERT_GE(spilled.output.size(), report.size());
  EXPECT_EQ(spilled.output.substr(spilled.output.size() - report.size()), report);
  EXPECT_EQ(direct.output.substr(direct.output.size() - MaxLen(6).size()), MaxLen(6));
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"d.dic", "direct.dic", "spilled.dic"}));
  test::ExpectChecksOk(dir.path(), "d.dic", "-", "spilled.dic");
}

TEST(HanzixSpillTest, VerboseSpillNamesEverySlot) {
  std::string dictionary = kHeader + "\xB0\xA1\xB0\xA2\xB0\xA3\n";
  ScratchDir dir;
  WriteFile(dir / "d.dic", dictionary);
  BudgetAllocator budget(3);
  ProgramResult r = RunIn(dir, budget, {"d.dic", "i.dic", "v"});
  ASSERT_EQ(r.status, 0) << r.output;
  // Slot 2's offer spills slot 1's list into HANZIX.000.
  std::string spill =
      "\nWriting to temporary file: HANZIX.000\n0\rWriting: Hash=0 Len=0\n"
      "1\rWriting: Hash=1 Len=3\n2\rWriting: Hash=2 Len=0\n";
  EXPECT_NE(r.output.find(spill), std::string::npos);
  EXPECT_NE(r.output.find("6768\rWriting: Hash=6768 Len=0\n"), std::string::npos);
  EXPECT_TRUE(ReadFile(dir / "i.dic") ==
              ReverseIndex(FirstEntries({{0, 4}}, 11), {{1, {4}}, {2, {4}}}));
  test::ExpectChecksOk(dir.path(), "d.dic", "-", "i.dic");
}

struct OverflowCase {
  const char* name;
  std::string line;  // repeated: posts one slot once per line
  int lines;
  bool overflows;
  std::string ending;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const OverflowCase& c, std::ostream* os) {
  *os << c.name;
}

const OverflowCase kOverflowCases[] = {
    {"Slot0At2699Items", "\xB0\xA2\xB0\xA1\n", 2699, true,
     "Internal buffer overflow at QWM: 1601 !\n"},
    {"Slot6767At2699Items", "\xB0\xA2\xF7\xFE\n", 2699, true,
     "Internal buffer overflow at QWM: 8794 !\n"},
    {"Slot0At2698ItemsFits", "\xB0\xA2\xB0\xA1\n", 2698, false, "\nMAXLEN= 8094 CHAR=0\n"},
};

class HanzixOverflowTest : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(HanzixOverflowTest, JoinedListLimit) {
  // A list in memory holds at most 1333 items, so the posting store spills
  // on its own; the join then meets all the items of the slot together.
  const OverflowCase& c = GetParam();
  std::string dictionary = kHeader;
  for (int i = 0; i < c.lines; ++i) dictionary += c.line;
  ScratchDir dir;
  WriteFile(dir / "d.dic", dictionary);
  HeapAllocator heap;
  ProgramResult r = RunIn(dir, heap, {"d.dic", "i.dic"});
  EXPECT_EQ(r.status, c.overflows ? 1 : 0);
  ASSERT_GE(r.output.size(), c.ending.size());
  EXPECT_EQ(r.output.substr(r.output.size() - c.ending.size()), c.ending);
  EXPECT_NE(r.output.find("Now joining 3 temporary files"), std::string::npos);
  EXPECT_EQ(test::Exists(dir / "i.dic"), !c.overflows);
  if (!c.overflows) {
    std::string index = ReadFile(dir / "i.dic");
    uint32_t start = Le32(index, 0) - kOffsetBias;
    uint32_t end = Le32(index, 4) - kOffsetBias;
    ASSERT_EQ(end - start, 3u + 8094u);
    for (int i = 0; i < c.lines; ++i) {
      ASSERT_EQ(Le24(index, start + 3 + 3 * static_cast<uint32_t>(i)),
                4 + static_cast<uint32_t>(i * c.line.size()));
    }
    test::ExpectChecksOk(dir.path(), "d.dic", "-", "i.dic");
  }
}

INSTANTIATE_TEST_SUITE_P(Hanzix, HanzixOverflowTest, ::testing::ValuesIn(kOverflowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Failures ----------------------------------------------------------------

// A file system on which no index file can be made, though the directory
// says it may be written (as when it fills up during the scan).
class NoNewIndex : public test::PassThroughFileSystem {
 public:
  std::unique_ptr<WritableFile> CreateUnique(const std::string&, std::optional<unsigned>,
                                             std::string*) override {
    return nullptr;
  }
};

TEST(HanzixFailureTest, TemporaryFilesStayWhenTheIndexCannotBeCreated) {
  std::string dictionary = kHeader + "\xB0\xA1\xB0\xA2\xB0\xA3\n";
  ScratchDir dir;
  WriteFile(dir / "d.dic", dictionary);
  BudgetAllocator budget(3);
  NoNewIndex fs;
  ProgramResult r = RunIn(dir, budget, {"d.dic", "i.dic"}, fs);
  EXPECT_EQ(r.status, 1);
  const std::string message = "HANZIX: Can't open file i.dic for writing\n";
  ASSERT_GE(r.output.size(), message.size());
  EXPECT_EQ(r.output.substr(r.output.size() - message.size()), message);
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"HANZIX.000", "d.dic"}));
}

TEST(HanzixFailureTest, ReadErrorOnTheDictionary) {
  ScratchDir dir;
  test::CopyHanzixFixture(dir);
  test::FaultyFileSystem fs;
  fs.FailAt(test::FaultyFileSystem::kRead, 1);
  HeapAllocator heap;
  ProgramResult r = RunIn(dir, heap, {"small.dic", "i.dic"}, fs);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            test::ReverseBanner("i.dic", "small.dic") + "HANZIX: Error reading file small.dic\n");
  EXPECT_FALSE(test::Exists(dir / "i.dic"));
}

}  // namespace
}  // namespace dix
