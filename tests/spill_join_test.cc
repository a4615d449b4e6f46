// Spill and join, driven in-process through the allocator's byte budget: when
// and what a run spills, the layout of its temporary files, how the join puts
// them back together, and the limits that end such a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "builder/block_allocator.h"
#include "builder/builder_values.h"
#include "tests/budget_allocator.h"
#include "tests/dictionary_generator.h"
#include "tests/expected_runs.h"
#include "tests/spill_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

// --- Running a builder in-process ------------------------------------------

ProgramResult RunUnlimited(const Builder& b) {
  HeapAllocator heap;
  return RunBuilder(b, heap);
}

/// Heap blocks, except that allocation number `fail_at` (from 1) fails once.
class FailOnceAllocator : public BlockAllocator {
 public:
  explicit FailOnceAllocator(long fail_at) : fail_at_(fail_at) {}
  uint8_t* Allocate(size_t n) override {
    return ++calls_ == fail_at_ ? nullptr : heap_.Allocate(n);
  }
  void Release(uint8_t* block, size_t n) override { heap_.Release(block, n); }
  long calls() const { return calls_; }

 private:
  HeapAllocator heap_;
  long fail_at_;
  long calls_ = 0;
};

// --- Expected bytes and texts, worked out here -----------------------------

void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

std::string Item(uint32_t offset) {
  return {static_cast<char>(offset), static_cast<char>(offset >> 8),
          static_cast<char>(offset >> 16)};
}

std::string Items(const std::vector<uint32_t>& offsets) {
  std::string bytes;
  for (uint32_t o : offsets) bytes += Item(o);
  return bytes;
}

/// The forward key of a keyword: the sum over its letters of (i XOR c) *
/// (i OR c), i counted from 1, modulo 9999.
int ForwardKey(std::string_view word) {
  uint32_t sum = 0;
  for (size_t i = 1; i <= word.size(); ++i) {
    uint32_t c = static_cast<unsigned char>(word[i - 1]);
    sum += static_cast<uint32_t>((i ^ c) * (i | c));
  }
  return static_cast<int>(sum % 9999);
}

/// A temporary index file holding `lists`: unbiased table, every entry
/// written, then the lists in key order.
std::string TemporaryFileBytes(int keys, const Lists& lists) {
  std::string table;
  std::string body;
  uint32_t at = 4u * static_cast<uint32_t>(keys + 1);
  for (int k = 0; k < keys; ++k) {
    PutLe32(table, at);
    auto it = lists.find(k);
    if (it == lists.end()) continue;
    body += Items(it->second);
    at += 3u * static_cast<uint32_t>(it->second.size());
  }
  PutLe32(table, at);
  return table + body;
}

/// Slot `key` of a forward index.
std::string ForwardSlot(const std::string& index, int key) {
  uint32_t start = Le32(index, 4u * key) - kOffsetBias;
  uint32_t end = Le32(index, 4u * (key + 1)) - kOffsetBias;
  return index.substr(start, end - start);
}

/// Slot `slot` of a reverse index: the first-entry field, then the list.
std::string ReverseSlot(const std::string& index, int slot) {
  static const size_t notice =
      std::string("HANZIX.DIC Copyright (C) 1998. All rights reserved.").size();
  uint32_t start = Le32(index, 4u * slot) - kOffsetBias;
  size_t end = slot + 1 < 6769 ? Le32(index, 4u * (slot + 1)) - kOffsetBias : index.size() - notice;
  return index.substr(start, end - start);
}

/// Key `key`'s slice of a temporary index file.
std::string Slice(const std::string& file, int key) {
  uint32_t start = Le32(file, 4u * key);
  return file.substr(start, Le32(file, 4u * (key + 1)) - start);
}

std::string SpillLines(const Builder& b, int number) {
  std::string text = "\nWriting to temporary file: " + TemporaryName(b, number) + "\n";
  for (int k = 0; k < b.keys; ++k) text += std::to_string(k) + "\r";
  return text;
}

std::string JoinLines(const Builder& b, int files) {
  std::string text = "Now joining " + std::to_string(files) + " temporary files, please wait...\n";
  char key[16];
  for (int k = 0; k < b.keys; ++k) {
    std::snprintf(key, sizeof key, "%5d\r", k);
    text += key;
  }
  return text;
}

/// The names a failed run leaves: the dictionary, the index path and
/// temporary files 0 .. count-1.
std::vector<std::string> DictionaryIndexAndTemporaries(const Builder& b, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(TemporaryName(b, i));
  names.push_back(kDictionary);
  names.push_back(kIndex);
  return names;
}

/// Files written for an entry line of WORDIX with one-word senses `words`.
std::string ForwardLine(const std::vector<std::string>& words) {
  std::string line = "\xD6\xD0 [zhong1] /";
  for (const std::string& w : words) line += w + "/";
  return line + "\n";
}

/// A WORDIX dictionary of one-word senses, and the lists a run without
/// spills gives for it (each offset once per key, in line order).
struct ForwardDictionary {
  std::string text;
  std::vector<uint32_t> offsets;
  Lists lists;

  void Add(const std::vector<std::string>& words) {
    auto offset = static_cast<uint32_t>(text.size());
    offsets.push_back(offset);
    text += ForwardLine(words);
    for (const std::string& w : words) {
      std::vector<uint32_t>& list = lists[ForwardKey(w)];
      if (list.empty() || list.back() != offset) list.push_back(offset);
    }
  }
};

/// `count` generated words whose forward keys all differ, the last of them
/// apart (`trigger`), and a dictionary of the others: each word in `rounds`
/// lines, forty one-word senses to a line.
struct DistinctKeyWords {
  std::vector<std::string> words;
  std::string trigger;
  ForwardDictionary dict;

  DistinctKeyWords(int count, int rounds) {
    std::vector<bool> taken(9999, false);
    for (int n = 0; static_cast<int>(words.size()) < count; ++n) {
      std::string w = GeneratedWord(n);
      int key = ForwardKey(w);
      if (taken[static_cast<size_t>(key)]) continue;
      taken[static_cast<size_t>(key)] = true;
      words.push_back(w);
    }
    trigger = words.back();
    words.pop_back();
    for (int round = 0; round < rounds; ++round) {
      for (size_t at = 0; at < words.size(); at += 40) {
        dict.Add({words.begin() + static_cast<long>(at),
                  words.begin() + static_cast<long>(std::min(at + 40, words.size()))});
      }
    }
  }
};

/// HANZIX entry line whose headword is `hanzi` (first character first).
std::string ReverseLine(const std::vector<int>& slots) {
  std::string line;
  for (int s : slots) line += Hanzi(s);
  return line + " [zi4] /character/\n";
}

const std::string kReverseHeader = "# test dictionary\n# two lines that are never entries\n";

class SpillJoinTest : public ::testing::Test {
 protected:
  SpillJoinTest() : chdir_(dir_.path()) {}

  /// Runs `b` under `budget` bytes with its last step, the rename, failing,
  /// which keeps the temporary files: expects two of them beside the
  /// dictionary, stores them in `first` and `second` and removes them.
  void RunKeepingTwoFiles(const Builder& b, size_t budget, std::string& first,
                          std::string& second) {
    FaultyFileSystem fs;
    fs.FailAt(FaultyFileSystem::kRename, 1);
    ProgramResult run = RunWithBudget(b, budget, fs);
    ASSERT_EQ(run.status, 1);
    ASSERT_EQ(ListDir(dir_.path()),
              (std::vector<std::string>{TemporaryName(b, 0), TemporaryName(b, 1), kDictionary}));
    first = ReadFile(TemporaryName(b, 0));
    second = ReadFile(TemporaryName(b, 1));
    std::remove(TemporaryName(b, 0).c_str());
    std::remove(TemporaryName(b, 1).c_str());
  }

  ScratchDir dir_;
  ScopedChdir chdir_;
};

// --- One spill, its files, and keys in one file or none --------------------

TEST_F(SpillJoinTest, ForwardRunThatSpillsOnceJoinsTwoFilesAndDeletesThem) {
  ForwardDictionary dict;
  dict.Add({"dog"});
  dict.Add({"cat"});
  dict.Add({"bird"});  // 6 bytes are in use: its 3 more do not fit
  const int dog = ForwardKey("dog"), cat = ForwardKey("cat"), bird = ForwardKey("bird");
  const int nowhere = ForwardKey("fish");
  ASSERT_EQ(dict.lists.size(), 3u);
  ASSERT_EQ(dict.lists.count(nowhere), 0u);
  WriteFile(kDictionary, dict.text);

  ProgramResult run = RunWithBudget(kWordix, 6);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "WORDIX: Generating English->Chinese Index File out.idx for dict.dic ...\n"
            "(MAX=2 Words)\n" +
                Progress(0, 0) + Progress(1, 1) + Progress(2, 2) + SpillLines(kWordix, 0) +
                SpillLines(kWordix, 1) + JoinLines(kWordix, 2) + "Done! \nMAXLEN=    3\n");
  EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{kDictionary, kIndex}));
  const std::string index = ReadFile(kIndex);
  EXPECT_TRUE(index == ForwardIndex(dict.lists));
  EXPECT_EQ(ForwardSlot(index, dog), Item(dict.offsets[0]));
  EXPECT_EQ(ForwardSlot(index, cat), Item(dict.offsets[1]));
  EXPECT_EQ(ForwardSlot(index, bird), Item(dict.offsets[2])) << "only in the second file";
  EXPECT_EQ(ForwardSlot(index, nowhere), "") << "in no file";

  EXPECT_EQ(RunUnlimited(kWordix).status, 0);
  EXPECT_TRUE(ReadFile(kIndex) == index) << "the unbudgeted run writes the same index";
}

TEST_F(SpillJoinTest, ReverseRunThatSpillsOnceJoinsTwoFilesAndDeletesThem) {
  const int a = 100, x = 2000, y = 1000, z = 3000, nowhere = 5000;
  std::string text = kReverseHeader;
  const auto e1 = static_cast<uint32_t>(text.size());
  text += ReverseLine({a, x});
  const auto e2 = static_cast<uint32_t>(text.size());
  text += ReverseLine({a, y});
  const auto e3 = static_cast<uint32_t>(text.size());
  text += ReverseLine({a, z});  // 6 bytes are in use: z's 3 more do not fit
  const auto length = static_cast<uint32_t>(text.size());
  WriteFile(kDictionary, text);

  ProgramResult run = RunWithBudget(kHanzix, 6);
  EXPECT_EQ(run.status, 0);
  // Entries count entry lines and postings: 2 after the first entry line.
  EXPECT_EQ(run.output,
            "HANZIX: Generating Chinese->English Index File out.idx for dict.dic ...\n" +
                Progress(0, 0) + Progress(0, 1) + Progress(0, 2) + Progress(2, 3) + Progress(4, 4) +
                SpillLines(kHanzix, 0) + SpillLines(kHanzix, 1) + JoinLines(kHanzix, 2) +
                "\nMAXLEN=    3 CHAR=1000\n");
  EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{kDictionary, kIndex}));
  const std::string index = ReadFile(kIndex);
  // After the fix-up every slot up to a holds the first entry, later ones
  // the dictionary length.
  EXPECT_EQ(ReverseSlot(index, x), Item(length) + Item(e1));
  EXPECT_EQ(ReverseSlot(index, y), Item(length) + Item(e2));
  EXPECT_EQ(ReverseSlot(index, z), Item(length) + Item(e3)) << "only in the second file";
  EXPECT_EQ(ReverseSlot(index, a), Item(e1));
  EXPECT_EQ(ReverseSlot(index, 5), Item(e1)) << "in no file: the first-entry field alone";
  EXPECT_EQ(ReverseSlot(index, nowhere), Item(length)) << "in no file: the first-entry field alone";

  EXPECT_EQ(RunUnlimited(kHanzix).status, 0);
  EXPECT_TRUE(ReadFile(kIndex) == index) << "the unbudgeted run writes the same index";
}

// --- Many spills -----------------------------------------------------------

class ManySpillsTest : public SpillJoinTest, public ::testing::WithParamInterface<Builder> {};

TEST_P(ManySpillsTest, AnyBudgetGivesTheUnbudgetedIndex) {
  const Builder& b = GetParam();
  DictionaryShape shape;
  shape.entries = 400;
  shape.vocabulary = 300;  // so that keys gather lists of several items
  shape.hanzi_pool = 300;
  WriteFile(kDictionary, GenerateDictionary(shape));
  ProgramResult unlimited = RunUnlimited(b);
  ASSERT_EQ(unlimited.status, 0);
  ASSERT_EQ(Count(unlimited.output, "Writing to temporary file"), 0);
  const std::string reference = ReadFile(kIndex);
  BudgetAllocator measure(1 << 30);
  ASSERT_EQ(RunBuilder(b, measure).status, 0);
  const size_t peak = measure.peak();

  int most = 0;
  for (size_t budget : {peak / 2, peak / 5, peak / 12, peak / 30}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    WriteFile(kIndex, "previous index");
    ProgramResult run = RunWithBudget(b, budget);
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() - 100);
    int files = Count(run.output, "\nWriting to temporary file: ");
    EXPECT_GE(files, 2);
    EXPECT_EQ(Count(run.output, "Now joining " + std::to_string(files) + " temporary files"), 1);
    EXPECT_TRUE(ReadFile(kIndex) == reference);
    EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{kDictionary, kIndex}));
    most = std::max(most, files);
  }
  EXPECT_GE(most, 10) << "the smallest budget should make many temporary files";
  EXPECT_LE(most, 98);
}

TEST_P(ManySpillsTest, SpillAfterAnyAddGivesTheUnbudgetedIndex) {
  // One failed allocation, at every place in the run in turn: lines whose
  // keywords straddle the spill, repeats, first and last adds.
  const Builder& b = GetParam();
  DictionaryShape shape;
  shape.entries = 24;
  shape.vocabulary = 12;  // repeated words, long lists, duplicate offers
  shape.hanzi_pool = 8;   // the same for hanzi
  shape.max_senses = 4;
  shape.max_headword_hanzi = 6;
  WriteFile(kDictionary, GenerateDictionary(shape));
  FailOnceAllocator counting(0);
  ASSERT_EQ(RunBuilder(b, counting).status, 0);
  const std::string reference = ReadFile(kIndex);
  ASSERT_GT(counting.calls(), 40);

  for (long n = 1; n <= counting.calls(); ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    FailOnceAllocator allocator(n);
    ProgramResult run = RunBuilder(b, allocator);
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() - 100);
    EXPECT_EQ(Count(run.output, "Now joining 2 temporary files"), 1);
    ASSERT_TRUE(ReadFile(kIndex) == reference);
  }
}

INSTANTIATE_TEST_SUITE_P(Builders, ManySpillsTest, ::testing::Values(kWordix, kHanzix),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The same line on both sides of a spill ---------------------------------

TEST_F(SpillJoinTest, ForwardLineStraddlingASpillIsListedOnce) {
  ForwardDictionary dict;
  dict.Add({"dog", "bird"});
  dict.Add({"bird"});
  // dog grows to 6 bytes (15 in use at the moment of the copy), bird's growth
  // to 9 does not fit; after the spill dog is offered this line again.
  dict.Add({"dog", "bird", "dog"});
  const int dog = ForwardKey("dog"), bird = ForwardKey("bird");
  ASSERT_NE(dog, bird);
  const std::vector<uint32_t>& l = dict.offsets;
  WriteFile(kDictionary, dict.text);

  // Keep the temporary files by failing the last step, to see both sides.
  std::string first, second;
  ASSERT_NO_FATAL_FAILURE(RunKeepingTwoFiles(kWordix, 15, first, second));
  EXPECT_EQ(Slice(first, dog), Items({l[0], l[2]}));
  EXPECT_EQ(Slice(second, dog), Items({l[2]}));
  EXPECT_EQ(Slice(first, bird), Items({l[0], l[1]}));
  EXPECT_EQ(Slice(second, bird), Items({l[2]}));

  ProgramResult run = RunWithBudget(kWordix, 15);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.output, "Now joining 2 temporary files"), 1);
  const std::string index = ReadFile(kIndex);
  EXPECT_EQ(ForwardSlot(index, dog), Items({l[0], l[2]}));
  EXPECT_EQ(ForwardSlot(index, bird), Items({l[0], l[1], l[2]}));
  EXPECT_TRUE(index == ForwardIndex(dict.lists));
  // Only that one repeated item goes: the joined list of dog is 6 bytes.
  EXPECT_TRUE(EndsWith(run.output, "Done! \nMAXLEN=    9\n"));
}

TEST_F(SpillJoinTest, ReverseRepeatedCharacterStraddlingASpillIsListedOnce) {
  const int a = 10, x = 20, y = 30;
  std::string text = kReverseHeader;
  const auto e1 = static_cast<uint32_t>(text.size());
  text += ReverseLine({a, x});
  const auto e2 = static_cast<uint32_t>(text.size());
  // x grows to 6 bytes, y takes 3 (9 in use); the repeated x stores its
  // list again, which needs 6 more bytes: the store spills.
  text += ReverseLine({a, x, y, x});
  WriteFile(kDictionary, text);

  std::string first, second;
  ASSERT_NO_FATAL_FAILURE(RunKeepingTwoFiles(kHanzix, 9, first, second));
  EXPECT_EQ(Slice(first, x), Items({e1, e2}));
  EXPECT_EQ(Slice(second, x), Items({e2}));
  EXPECT_EQ(Slice(first, y), Items({e2}));
  EXPECT_EQ(Slice(second, y), "");

  ProgramResult unlimited = RunUnlimited(kHanzix);
  ASSERT_EQ(unlimited.status, 0);
  const std::string reference = ReadFile(kIndex);
  ProgramResult run = RunWithBudget(kHanzix, 9);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.output, "Now joining 2 temporary files"), 1);
  const std::string index = ReadFile(kIndex);
  EXPECT_EQ(ReverseSlot(index, x).substr(3), Items({e1, e2}));
  EXPECT_TRUE(index == reference);
}

// --- The 4000-byte list in memory and the 8096-byte joined list -------------

struct ListLimitCase {
  Builder builder;
  int lines;        // lines offering the same key
  int files;        // temporary files the run makes
  int first_slice;  // items of that key in the first file
};

std::ostream& operator<<(std::ostream& os, const ListLimitCase& c) {
  return os << c.builder.name << " " << c.lines;
}

class ListLimitTest : public SpillJoinTest, public ::testing::WithParamInterface<ListLimitCase> {
 protected:
  // `lines` entry lines that all offer key `Key()`; returns their offsets.
  // With `repeat_last` the last line offers the key twice; line `straddle`
  // (from 0) offers the key, then another key, then the key again.
  std::vector<uint32_t> WriteDictionary(int lines, bool repeat_last = false, int straddle = -1) {
    const bool forward = std::string(GetParam().builder.name) == "WORDIX";
    std::string text = forward ? "" : kReverseHeader;
    std::vector<uint32_t> offsets;
    for (int i = 0; i < lines; ++i) {
      offsets.push_back(static_cast<uint32_t>(text.size()));
      bool twice = repeat_last && i + 1 == lines;
      if (forward) {
        text += ForwardLine(i == straddle ? std::vector<std::string>{"dog", "cat", "dog"}
                            : twice       ? std::vector<std::string>{"dog", "dog"}
                                          : std::vector<std::string>{"dog"});
      } else {
        text += ReverseLine(i == straddle ? std::vector<int>{1, 0, 2, 0}
                            : twice       ? std::vector<int>{1, 0, 0}
                                          : std::vector<int>{1, 0});
      }
    }
    WriteFile(kDictionary, text);
    return offsets;
  }
  int Key() const {
    return std::string(GetParam().builder.name) == "WORDIX" ? ForwardKey("dog") : 0;
  }
  std::string KeyList(const std::string& index) const {
    return std::string(GetParam().builder.name) == "WORDIX" ? ForwardSlot(index, Key())
                                                            : ReverseSlot(index, Key()).substr(3);
  }
};

TEST_P(ListLimitTest, LongListsSpillAtTheScratchLimitAndJoinWhole) {
  const ListLimitCase& c = GetParam();
  std::vector<uint32_t> offsets = WriteDictionary(c.lines);

  // With all the memory there is, the list's own limit makes the spills.
  {
    FaultyFileSystem fs;
    fs.FailAt(FaultyFileSystem::kRename, 1);  // keeps the temporary files
    HeapAllocator heap;
    ProgramResult run = RunBuilder(c.builder, heap, fs);
    ASSERT_EQ(run.status, 1);
    ASSERT_EQ(Count(run.output, "\nWriting to temporary file: "), c.files);
    std::string first = ReadFile(TemporaryName(c.builder, 0));
    EXPECT_EQ(Slice(first, Key()).size(), 3u * c.first_slice);
    EXPECT_EQ(Slice(first, Key()), Items({offsets.begin(), offsets.begin() + c.first_slice}));
    for (int i = 0; i < c.files; ++i) std::remove(TemporaryName(c.builder, i).c_str());
  }

  ProgramResult unlimited = RunUnlimited(c.builder);
  ASSERT_EQ(unlimited.status, 0);
  EXPECT_EQ(Count(unlimited.output, "Now joining " + std::to_string(c.files) + " temporary"), 1);
  EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{kDictionary, kIndex}));
  EXPECT_EQ(KeyList(ReadFile(kIndex)), Items(offsets)) << "every line, once, in order";
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ListLimitTest,
    ::testing::Values(ListLimitCase{kWordix, 1334, 2, 1333}, ListLimitCase{kWordix, 2698, 3, 1333},
                      ListLimitCase{kHanzix, 1334, 2, 1333}, ListLimitCase{kHanzix, 2698, 3, 1333}),
    [](const auto& info) {
      return std::string(info.param.builder.name) + std::to_string(info.param.lines);
    });

class ListLimitEdgeTest : public ListLimitTest {};

TEST_P(ListLimitEdgeTest, RepeatedOfferOfAFullListSpillsNothing) {
  const ListLimitCase& c = GetParam();
  std::vector<uint32_t> offsets = WriteDictionary(1333, true);
  ProgramResult run = RunUnlimited(c.builder);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.output, "Writing to temporary file"), 0);
  EXPECT_EQ(KeyList(ReadFile(kIndex)), Items(offsets));
}

TEST_P(ListLimitEdgeTest, ItemOnBothSidesOfASpillCountsOnceTowardTheJoinLimit) {
  // 2698 lines; the last offers the key, fails on the next key and offers
  // the key again after the spill, so the last file holds that one item
  // again. The slices hold 2699 items (8097 bytes), the joined list 2698.
  const ListLimitCase& c = GetParam();
  std::vector<uint32_t> offsets = WriteDictionary(2698, false, 2697);
  FailOnceAllocator allocator(2699);  // one block per line, then the other key's
  ProgramResult run = RunBuilder(c.builder, allocator);
  ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() - 80);
  EXPECT_EQ(Count(run.output, "Now joining 4 temporary files"), 1);
  EXPECT_EQ(KeyList(ReadFile(kIndex)), Items(offsets));
}

TEST_P(ListLimitEdgeTest, JoinedListOneItemTooLongEndsTheRun) {
  const ListLimitCase& c = GetParam();
  WriteDictionary(2699);
  WriteFile(kIndex, "previous index");
  ProgramResult run = RunUnlimited(c.builder);
  EXPECT_EQ(run.status, 1);
  char progress[16];
  std::snprintf(progress, sizeof progress, "%5d\r", Key());
  std::string message = std::string(c.builder.name) == "WORDIX"
                            ? "Internal buffer overflow!\n"
                            : "Internal buffer overflow at QWM: 1601 !\n";
  EXPECT_TRUE(EndsWith(run.output, progress + message))
      << run.output.substr(run.output.size() - 80);
  EXPECT_EQ(ReadFile(kIndex), "previous index");
  EXPECT_EQ(ListDir(dir_.path()), DictionaryIndexAndTemporaries(c.builder, 3));
}

INSTANTIATE_TEST_SUITE_P(Builders, ListLimitEdgeTest,
                         ::testing::Values(ListLimitCase{kWordix, 0, 0, 0},
                                           ListLimitCase{kHanzix, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.builder.name); });

TEST_F(SpillJoinTest, ReverseOverflowNamesTheCharacterByItsCode) {
  // Slot 6767, the last hanzi F7 FE, is code 8794.
  std::string text = kReverseHeader;
  for (int i = 0; i < 2699; ++i) text += ReverseLine({0, 6767});
  WriteFile(kDictionary, text);
  ProgramResult run = RunUnlimited(kHanzix);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(EndsWith(run.output, " 6767\rInternal buffer overflow at QWM: 8794 !\n"));
}

// --- Running out of memory and out of temporary files -----------------------

class SpillLimitsTest : public SpillJoinTest, public ::testing::WithParamInterface<Builder> {
 protected:
  /// `lines` entry lines each offering one key once; returns their offsets.
  std::vector<uint32_t> WriteOneKeyLines(int lines) {
    const bool forward = std::string(GetParam().name) == "WORDIX";
    std::string text = forward ? "" : kReverseHeader;
    std::vector<uint32_t> offsets;
    for (int i = 0; i < lines; ++i) {
      offsets.push_back(static_cast<uint32_t>(text.size()));
      text += forward ? ForwardLine({"dog"}) : ReverseLine({1, 0});
    }
    WriteFile(kDictionary, text);
    return offsets;
  }
  int Key() const { return std::string(GetParam().name) == "WORDIX" ? ForwardKey("dog") : 0; }
};

TEST_P(SpillLimitsTest, NoRoomEvenForOneItemSpillsTwiceAndStops) {
  const Builder& b = GetParam();
  WriteOneKeyLines(3);
  for (size_t budget : {0, 2}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    WriteFile(kIndex, "previous index");
    ProgramResult run = RunWithBudget(b, budget);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(EndsWith(run.output, SpillLines(b, 0) + SpillLines(b, 1) + "Not enough memory!\n"));
    EXPECT_EQ(ListDir(dir_.path()), DictionaryIndexAndTemporaries(b, 2));
    EXPECT_EQ(ReadFile(kIndex), "previous index");
    EXPECT_EQ(ReadFile(TemporaryName(b, 1)), TemporaryFileBytes(b.keys, {})) << "all lists empty";
  }
}

TEST_P(SpillLimitsTest, SpillMakingFile098EndsTheRun) {
  const Builder& b = GetParam();
  // Room for one item: every line after the first spills. 100 lines make
  // the 99th file while scanning; 99 lines make it in the final spill.
  for (int lines : {100, 99}) {
    SCOPED_TRACE(std::to_string(lines) + " lines");
    for (const std::string& name : ListDir(dir_.path())) std::remove(name.c_str());
    std::vector<uint32_t> offsets = WriteOneKeyLines(lines);
    WriteFile(kIndex, "previous index");
    ProgramResult run = RunWithBudget(b, 3);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(EndsWith(run.output, SpillLines(b, 98) + b.too_many));
    EXPECT_EQ(Count(run.output, "\nWriting to temporary file: "), 99);
    EXPECT_EQ(Count(run.output, "Now joining"), 0);
    EXPECT_EQ(ListDir(dir_.path()), DictionaryIndexAndTemporaries(b, 99));
    EXPECT_EQ(ReadFile(kIndex), "previous index");
    // File 098 is complete: it holds the 99th line, the one before the spill.
    EXPECT_EQ(ReadFile(TemporaryName(b, 98)), TemporaryFileBytes(b.keys, {{Key(), {offsets[98]}}}));
    EXPECT_EQ(ReadFile(TemporaryName(b, 0)), TemporaryFileBytes(b.keys, {{Key(), {offsets[0]}}}));
  }
}

TEST_P(SpillLimitsTest, NinetyEightFilesAreStillJoined) {
  const Builder& b = GetParam();
  std::vector<uint32_t> offsets = WriteOneKeyLines(98);
  ProgramResult run = RunWithBudget(b, 3);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.output, "Now joining 98 temporary files, please wait...\n"), 1);
  EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{kDictionary, kIndex}));
  std::string index = ReadFile(kIndex);
  EXPECT_EQ(b.keys == 9999 ? ForwardSlot(index, Key()) : ReverseSlot(index, Key()).substr(3),
            Items(offsets));
}

INSTANTIATE_TEST_SUITE_P(Builders, SpillLimitsTest, ::testing::Values(kWordix, kHanzix),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Temporary file layout ---------------------------------------------------

TEST_F(SpillJoinTest, WriteFailingMidSpillComesAfterTheProgressOfTheKeyThatFilledTheBuffer) {
  // 3000 keys of 4 lines each (12 bytes a list), then the lines of one more
  // key up to the one that passes its 4000-byte limit: the whole store goes
  // to WORDIX.000, 40000 table bytes and 39999 of lists, so the 64 KiB
  // output buffer fills while the lists are written. That first write fails;
  // the progress lines shown are those up to the key whose list filled it.
  DistinctKeyWords made(3001, 4);
  const std::string& trigger = made.trigger;
  ForwardDictionary& dict = made.dict;
  for (int i = 0; i < 1333; ++i) dict.Add({trigger});
  const Lists spilled = dict.lists;  // what the store holds when the next line comes
  dict.Add({trigger});
  WriteFile(kDictionary, dict.text);

  size_t written = 40000;
  int filled_at = -1;
  for (const auto& [key, items] : spilled) {
    written += 3 * items.size();
    if (written >= 65536) {
      filled_at = key;
      break;
    }
  }
  ASSERT_GE(filled_at, 0);
  std::string expected = "\nWriting to temporary file: WORDIX.000\n";
  for (int k = 0; k <= filled_at; ++k) expected += std::to_string(k) + "\r";
  expected += "Writing Error or Disk Full!\n";

  FaultyFileSystem fs;
  fs.FailAt(FaultyFileSystem::kWrite, 1);
  HeapAllocator heap;
  ProgramResult run = RunBuilder(kWordix, heap, fs);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(EndsWith(run.output, expected))
      << run.output.substr(run.output.size() > 100 ? run.output.size() - 100 : 0);
}

TEST_F(SpillJoinTest, ForwardTemporaryFileHoldsTheStoreBehindAnUnbiasedTable) {
  ForwardDictionary dict;
  dict.Add({"dog"});
  dict.Add({"dog"});   // grows to 6 bytes: 3 + 6 in use while copying
  dict.Add({"cat"});   // 9 bytes in use
  dict.Add({"bird"});  // no room: the store spills here
  WriteFile(kDictionary, dict.text);
  FaultyFileSystem fs;
  fs.FailAt(FaultyFileSystem::kCreate, 2);  // the index: the scan's file stays
  BudgetAllocator allocator(9);
  ProgramResult run = RunBuilder(kWordix, allocator, fs);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(EndsWith(run.output, "WORDIX: Can't open file out.idx for writing\n"));
  ASSERT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"WORDIX.000", kDictionary}));
  Lists spilled = dict.lists;
  spilled.erase(ForwardKey("bird"));
  const std::string file = ReadFile("WORDIX.000");
  EXPECT_TRUE(file == TemporaryFileBytes(9999, spilled));
  EXPECT_EQ(file.size(), 40000u + 9);
  EXPECT_EQ(Le32(file, 0), 40000u);
  EXPECT_EQ(Le32(file, 4 * 9999), 40009u);
}

TEST_F(SpillJoinTest, ReverseTemporaryFileHoldsTheStoreBehindAnUnbiasedTable) {
  std::string text = kReverseHeader;
  const auto e1 = static_cast<uint32_t>(text.size());
  text += ReverseLine({5, 7});
  const auto e2 = static_cast<uint32_t>(text.size());
  text += ReverseLine({5, 7});
  const auto e3 = static_cast<uint32_t>(text.size());
  text += ReverseLine({5, 6768});  // 9 bytes in use
  text += ReverseLine({5, 8});     // no room: the store spills here
  WriteFile(kDictionary, text);
  FaultyFileSystem fs;
  fs.FailAt(FaultyFileSystem::kCreate, 2);
  BudgetAllocator allocator(9);
  ProgramResult run = RunBuilder(kHanzix, allocator, fs);
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"HANZIX.000", kDictionary}));
  const std::string file = ReadFile("HANZIX.000");
  EXPECT_TRUE(file == TemporaryFileBytes(6769, {{7, {e1, e2}}, {6768, {e3}}}));
  EXPECT_EQ(Le32(file, 0), 27080u);
  EXPECT_EQ(Le32(file, 4 * 6768), 27086u);
  EXPECT_EQ(Le32(file, 4 * 6769), 27089u) << "the last entry is written too";
}

TEST_F(SpillJoinTest, ReverseVerboseSpillPrintsEveryKeyWithItsLength) {
  std::string text = kReverseHeader;
  text += ReverseLine({5, 7, 6768});
  text += ReverseLine({5, 7});
  WriteFile(kDictionary, text);
  BudgetAllocator allocator(9);
  ProgramResult run = RunBuilder(kHanzix, allocator, RealFileSystem(), {"v"});
  ASSERT_EQ(run.status, 0);
  std::string expected = "\nWriting to temporary file: HANZIX.000\n";
  for (int k = 0; k < 6769; ++k) {
    int length = k == 7 ? 3 : k == 6768 ? 3 : 0;
    expected += std::to_string(k) + "\rWriting: Hash=" + std::to_string(k) +
                " Len=" + std::to_string(length) + "\n";
  }
  EXPECT_EQ(Count(run.output, expected), 1);
  EXPECT_EQ(Count(RunWithBudget(kHanzix, 9).output, "Writing: Hash="), 0) << "only when verbose";
}

// --- The join's windows ----------------------------------------------------

struct WindowCase {
  int keys;   // keys with a list in the first file
  int items;  // items per list
};

std::ostream& operator<<(std::ostream& os, const WindowCase& c) {
  return os << c.keys << "x" << c.items;
}

class JoinWindowTest : public SpillJoinTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(JoinWindowTest, ListsAcrossReadWindowsJoinExactly) {
  // The join reads each file through 8192-byte windows. Lists of 3, 6, 9 or
  // 3999 bytes back to back put read ends at every distance from a window's
  // edge, one past it included (8192 = 3 * 2730 + 2).
  const WindowCase& c = GetParam();
  ASSERT_GT(3 * c.keys * c.items, 8192);
  DistinctKeyWords made(c.keys + 1, c.items);
  const std::string& trigger = made.trigger;
  ForwardDictionary& dict = made.dict;
  dict.Add({trigger});
  WriteFile(kDictionary, dict.text);

  // Every add takes one block: the one after the last list item spills.
  FailOnceAllocator allocator(static_cast<long>(c.keys) * c.items + 1);
  ProgramResult run = RunBuilder(kWordix, allocator);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.output, "Now joining 2 temporary files"), 1);
  EXPECT_TRUE(ReadFile(kIndex) == ForwardIndex(dict.lists));
}

INSTANTIATE_TEST_SUITE_P(Sizes, JoinWindowTest,
                         ::testing::Values(WindowCase{3000, 1}, WindowCase{1500, 2},
                                           WindowCase{1000, 3}, WindowCase{5, 1333}),
                         [](const auto& info) {
                           return std::to_string(info.param.keys) + "x" +
                                  std::to_string(info.param.items);
                         });

/// The real file system, counting the reads made from temporary files.
class CountingFileSystem : public PassThroughFileSystem {
 public:
  long temporary_reads = 0;

  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override {
    auto real = RealFileSystem().OpenForReading(path);
    if (!real || path == kDictionary) return real;
    return std::make_unique<Counting>(std::move(real), temporary_reads);
  }

 private:
  class Counting : public ReadableFile {
   public:
    Counting(std::unique_ptr<ReadableFile> real, long& reads)
        : real_(std::move(real)), reads_(reads) {}
    long Read(void* buffer, size_t n) override {
      ++reads_;
      return real_->Read(buffer, n);
    }
    long ReadAt(uint64_t offset, void* buffer, size_t n) override {
      ++reads_;
      return real_->ReadAt(offset, buffer, n);
    }
    FileInfo Info() override { return real_->Info(); }

   private:
    std::unique_ptr<ReadableFile> real_;
    long& reads_;
  };
};

TEST_F(SpillJoinTest, JoinReadsEachFileInWindowsNotKeyByKey) {
  DictionaryShape shape;
  shape.entries = 400;
  shape.vocabulary = 300;
  WriteFile(kDictionary, GenerateDictionary(shape));
  BudgetAllocator measure(1 << 30);
  ASSERT_EQ(RunBuilder(kWordix, measure).status, 0);
  CountingFileSystem fs;
  BudgetAllocator allocator(measure.peak() / 30);
  ProgramResult run = RunBuilder(kWordix, allocator, fs);
  ASSERT_EQ(run.status, 0);
  int files = Count(run.output, "\nWriting to temporary file: ");
  ASSERT_GE(files, 10);
  // Each file is its 40000-byte table and a few kilobytes of lists: a dozen
  // windows at most, against 9999 reads for a key-by-key join.
  EXPECT_LE(fs.temporary_reads, 16L * files) << files << " files";
  std::cout << "[ reads    ] " << fs.temporary_reads << " reads from " << files << " files\n";
}

}  // namespace
}  // namespace dix::test
