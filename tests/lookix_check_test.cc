// LOOKIX check: fresh indexes pass, built directly or through spills, and
// each kind of damage is reported precisely.
#ifdef DIX_LOOKIX_PATH

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/file_system.h"
#include "builder/block_allocator.h"
#include "check/checker.h"
#include "check/dictionary_text.h"
#include "check/index_image.h"
#include "hanzix/hanzix_run.h"
#include "index_format/layout.h"
#include "tests/budget_allocator.h"
#include "tests/dictionary_generator.h"
#include "tests/lookix_test_helpers.h"
#include "tests/test_support.h"
#include "wordix/wordix_run.h"

namespace dix::lookix_test {
namespace {

using check::CheckIndex;
using check::DictionaryText;
using check::IndexImage;

// Each table entry holds a byte offset in the index plus this bias. A forward index has a
// 40000-byte table, so its entry 0 is 0x19980000 + 0x9C40 = 0x19989C40; a reverse one has 27080
// bytes and starts with 0x199869C8.
constexpr uint32_t kBias = 0x19980000u;
// Both notices are 51 bytes long. The expected messages below quote that length, and their last
// byte is byte 50, counted from 0.
const std::string kForwardNotice = "WORDIX.DIC Copyright (C) 1998. All rights reserved.";
const std::string kReverseNotice = "HANZIX.DIC Copyright (C) 1998. All rights reserved.";

// Overwrites four bytes in place, lowest byte first, and never grows the string, so `at + 4` must
// not exceed its size. 0x19989C40 becomes 40 9C 98 19.
void Put32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
// Same order as Put32, but for the 3-byte items of a list; bits above the low 24 are dropped, so
// 0xFFFFFF is the largest value that survives.
void Put24(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 3; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

Outcome Check(const ScratchDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> line = {"check"};
  line.insert(line.end(), args.begin(), args.end());
  return RunLookixProgram(dir, line);
}

// Only the dictionary's warnings are filtered from standard output before the exact comparison.
// Status must still be 0 and standard error empty, so a warning alone does not count as a failed
// check.
void ExpectOk(const Outcome& r, const std::string& out, const std::string& dictionary = "g.dic") {
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(test::WithoutWarnings(r.out, dictionary), out);
  EXPECT_EQ(r.err, "");
}

TEST(LookixCheckTest, FreshIndexesOfTheSampleAreOk) {
  ScratchDir dir;
  BuildSample(dir);
  ExpectOk(Check(dir, {}), "WORDIX.DIC: OK\nHANZIX.DIC: OK\n");
  // A "-" in the place of an index skips it, so just the other index gets a line of output.
  ExpectOk(Check(dir, {"NUVRA.DIC", "-", "HANZIX.DIC"}), "HANZIX.DIC: OK\n");
  ExpectOk(Check(dir, {"NUVRA.DIC", "WORDIX.DIC", "-"}), "WORDIX.DIC: OK\n");
}

TEST(LookixCheckTest, FreshIndexesOfGeneratedDictionariesAreOk) {
  ScratchDir dir;
  test::DictionaryShape shape;
  shape.entries = 3000;
  shape.seed = 11;
  shape.max_sense_words = 3;
  WriteFile(dir / "g.dic", test::GenerateDictionary(shape));
  // Without a third argument the limit is 2, which is also what check assumes without --words;
  // that is why w2.dic below needs no option.
  Build(dir, test::WordixPath(), {"g.dic", "w2.dic"});
  Build(dir, test::WordixPath(), {"g.dic", "w3.dic", "3"});
  Build(dir, test::HanzixPath(), {"g.dic", "h.dic"});
  // Three-word senses make the two forward indexes differ.
  ASSERT_NE(ReadFile(dir / "w2.dic"), ReadFile(dir / "w3.dic"));
  ExpectOk(Check(dir, {"g.dic", "w2.dic", "h.dic"}), "w2.dic: OK\nh.dic: OK\n");
  // The limit given here must be the one used for the build: with another one the line would name
  // the built limit instead of ending at OK.
  ExpectOk(Check(dir, {"g.dic", "w3.dic", "-", "--words", "3"}), "w3.dic: OK\n");
}

// An index built with another word limit is sound: check names the limit
// (the smallest that rebuilds it) instead of a fault, and a damaged one is
// still a fault.
TEST(LookixCheckTest, AnIndexBuiltWithAnotherWordLimitIsNamed) {
  ScratchDir dir;
  test::DictionaryShape shape;
  shape.entries = 2000;
  shape.seed = 5;
  shape.max_sense_words = 4;  // limits above 4 index what 4 does
  WriteFile(dir / "g.dic", test::GenerateDictionary(shape));
  struct Case {
    // The first character is the word limit passed to the builder; the word "damaged" after it
    // asks for a flipped bit once the index is built.
    const char* built;
    std::vector<std::string> options;
    const char* out;  ///< the line for the index, or its start for a fault
    int status;
  };
  // The "9" case expects 4, because no sense here has more than four words: limits 4 and 9 give
  // the same index, and check names the smallest that fits.
  const Case cases[] = {
      {"3", {}, "w.dic: OK, built with word limit 3; look it up with --words 3\n", 0},
      {"1", {"--words", "3"}, "w.dic: OK, built with word limit 1; look it up with --words 1\n", 0},
      {"4", {"--words", "1"}, "w.dic: OK, built with word limit 4; look it up with --words 4\n", 0},
      {"9", {}, "w.dic: OK, built with word limit 4; look it up with --words 4\n", 0},
      {"3", {"--words", "3"}, "w.dic: OK\n", 0},
      {"3 damaged", {}, "w.dic: FAULT: ", 1},
  };
  for (const Case& c : cases) {
    // Takes one character, so a limit in the table must be a single digit; "3 damaged" gives "3".
    const std::string limit = std::string(c.built).substr(0, 1);
    Build(dir, test::WordixPath(), {"g.dic", "w.dic", limit});
    if (std::string(c.built).find("damaged") != std::string::npos) {
      std::string index = ReadFile(dir / "w.dic");
      // The table ends at 40000 and forward lists hold nothing but 3-byte items, so byte 40060 is
      // the low byte of the 21st item. Flipping its lowest bit moves that item's offset by one
      // byte.
      index[40000 + 3 * 20] ^= 0x01;  // an item of the first lists
      WriteFile(dir / "w.dic", index);
    }
    std::vector<std::string> args = {"g.dic", "w.dic", "-"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Outcome r = Check(dir, args);
    EXPECT_EQ(r.status, c.status) << c.built << ": " << r.out << r.err;
    // Compares only the start of the output, since the fault case gives no more than the prefix;
    // the other cases include their newline.
    EXPECT_EQ(test::WithoutWarnings(r.out, "g.dic").rfind(c.out, 0), 0u)
        << c.built << ": " << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST(LookixCheckTest, IndexesBuiltThroughSpillsAreOk) {
  ScratchDir dir;
  test::DictionaryShape shape;
  shape.entries = 2000;
  shape.seed = 5;
  WriteFile(dir / "g.dic", test::GenerateDictionary(shape));
  {
    // The builders run inside this process and get relative names, so the working directory has to
    // be the scratch directory while they run. The block ends that before Check starts the
    // program.
    test::ScopedChdir in(dir.path());
    // Hides the helper function Build within this block. Both builders have the same signature, so
    // one loop can drive them.
    struct Build {
      int (*run)(int, const char* const*, FileSystem&, BlockAllocator&, Console&, Console&);
      const char* name;
      const char* index;
    };
    for (const Build& b :
         {Build{RunWordix, "WORDIX", "w.dic"}, Build{RunHanzix, "HANZIX", "h.dic"}}) {
      // A budget this small makes the builder run out of memory for its entries and write them to
      // temporary files instead.
      BudgetAllocator budget(3000);
      Console console(-1);
      const char* args[] = {b.name, "g.dic", b.index};
      ASSERT_EQ(b.run(3, args, RealFileSystem(), budget, console, StandardError()), 0)
          << console.captured();
      // Without this the test could pass with no spill at all. A temporary file numbered .002
      // shows that more than one was written, so the index really came from a merge.
      EXPECT_NE(
          console.captured().find(std::string("Writing to temporary file: ") + b.name + ".002"),
          std::string::npos);
    }
  }
  ExpectOk(Check(dir, {"g.dic", "w.dic", "h.dic"}), "w.dic: OK\nh.dic: OK\n");
}

// The sample, its indexes, and what the fault cases need to know of them.
class LookixFaultTest : public ::testing::Test {
 protected:
  // Builds once for all tests of the fixture and keeps the results as bytes in memory. Tests must
  // damage copies, as these strings are shared.
  static void SetUpTestSuite() {
    ScratchDir dir;
    BuildSample(dir);
    // The third argument is the word limit, so forward3_ differs from forward_ in that alone.
    Build(dir, test::WordixPath(), {"NUVRA.DIC", "W3.DIC", "3"});
    dictionary_ = new std::string(ReadFile(dir / "NUVRA.DIC"));
    forward_ = new std::string(ReadFile(dir / "WORDIX.DIC"));
    reverse_ = new std::string(ReadFile(dir / "HANZIX.DIC"));
    forward3_ = new std::string(ReadFile(dir / "W3.DIC"));
  }
  static void TearDownTestSuite() {
    delete dictionary_;
    delete forward_;
    delete reverse_;
    delete forward3_;
  }

  // Checks an index in memory, without the program, and returns the bare fault text, or nullopt
  // for a sound index. A finding of another severity or with another label fails the test. A null
  // `dictionary` means the sample.
  static std::optional<std::string> CheckBytes(const std::string& index, bool reverse,
                                               int word_limit = 2,
                                               const std::string* dictionary = nullptr) {
    const IndexLayout& values = reverse ? kReverseLayout : kForwardLayout;
    const std::optional<check::Finding> fault =
        CheckIndex("index", IndexImage(values, index),
                   DictionaryText(dictionary ? *dictionary : *dictionary_), {word_limit, false});
    if (!fault) return std::nullopt;
    EXPECT_EQ(fault->severity, check::Severity::kFault);
    EXPECT_EQ(fault->where, "index");
    return fault->what;
  }
  // Gives where a slot begins; the next key's start minus this one is the slot's length in bytes.
  // Meant for undamaged indexes: an entry below the bias would wrap around to a huge offset.
  static uint32_t SlotStart(const std::string& index, int key) {
    return Le32(index, 4 * static_cast<size_t>(key)) - kBias;
  }
  // Searches the sample by GB2312 bytes. The offset also holds for an edited dictionary as long as
  // the edit keeps every line's length.
  static uint32_t Line(const char* prefix) { return OffsetOfLine(*dictionary_, prefix); }

  static std::string* dictionary_;
  static std::string* forward_;
  static std::string* reverse_;
  static std::string* forward3_;
};

std::string* LookixFaultTest::dictionary_ = nullptr;
std::string* LookixFaultTest::forward_ = nullptr;
std::string* LookixFaultTest::reverse_ = nullptr;
std::string* LookixFaultTest::forward3_ = nullptr;

TEST_F(LookixFaultTest, EachInjectedFaultIsNamedPrecisely) {
  // The undamaged indexes must pass first; otherwise a fault reported below might not come from
  // the injected damage.
  ASSERT_FALSE(CheckBytes(*forward_, false)) << *CheckBytes(*forward_, false);
  ASSERT_FALSE(CheckBytes(*reverse_, true)) << *CheckBytes(*reverse_, true);

  const long dictionary_size = static_cast<long>(dictionary_->size());
  // "china": 9702+11236+11342+11660+10100 = 54040 -> key 4045, the 中国 line alone.
  const int china = KeyOf("china");
  // The key is the sum modulo 9999: 54040 - 5 * 9999 = 4045. The expected texts below spell this
  // number out, so it is pinned here.
  ASSERT_EQ(china, 4045);
  const uint32_t zhongguo = Line("\xD6\xD0\xB9\xFA");
  const uint32_t zhongwen = Line("\xD6\xD0\xCE\xC4");
  const uint32_t china_at = SlotStart(*forward_, china);
  ASSERT_EQ(Le24(*forward_, china_at), zhongguo);
  // Three bytes are exactly one item. With no neighbour in the list, a changed offset can't be
  // reported as repeated or out of order.
  ASSERT_EQ(SlotStart(*forward_, china + 1) - china_at, 3u);
  // hill and reach share key 6031: 到, then 山.
  const uint32_t dao = Line("\xB5\xBD");
  const uint32_t shan = Line("\xC9\xBD");
  const uint32_t hill_at = SlotStart(*forward_, 6031);
  // 大 is slot (0xB4-0xB0)*94 + (0xF3-0xA1) = 458, QWM 2083.
  const uint32_t da = Line("\xB4\xF3");
  const uint32_t daren = Line("\xB4\xF3\xC8\xCB");
  // A reverse slot opens with its 3-byte first-entry value and its list follows, so `da_at`
  // addresses that value, not a list item.
  const uint32_t da_at = SlotStart(*reverse_, 458);
  ASSERT_EQ(Le24(*reverse_, da_at), da);
  const std::string forward_label = "key 4045, item 1 (index byte " + N(china_at) + "): offset ";
  const std::string limit2 = "a build of this dictionary with word limit 2";

  // A table entry K whose slot and the one before are not empty: moving it
  // by one leaves key K-1 with a length that is no multiple of 3.
  int k = 1;
  // With both slots non-empty, entry k stays strictly between its neighbours after moving by one,
  // so the table still ascends and the odd length is the fault left to find.
  while (SlotStart(*forward_, k) == SlotStart(*forward_, k - 1) ||
         SlotStart(*forward_, k + 1) == SlotStart(*forward_, k)) {
    ++k;
  }
  const uint32_t k_entry = Le32(*forward_, 4 * static_cast<size_t>(k));
  // The flip adds one to an even entry and takes one from an odd one, so a 3-byte slot becomes 4
  // or 2 bytes long.
  const long k_length = static_cast<long>(((k_entry ^ 1u) - kBias) - SlotStart(*forward_, k - 1));

  const long forward_size = static_cast<long>(forward_->size());
  const long reverse_size = static_cast<long>(reverse_->size());
  // The notice fills the last 51 bytes. Cutting 10 bytes leaves 51 - 10 = 41 after the last slot,
  // and adding one leaves 52, as two cases below expect.
  const long forward_trailer = forward_size - 51;
  // The first slot that starts beyond 40010 bytes.
  int beyond = 1;
  while (SlotStart(*forward_, beyond) <= 40010) ++beyond;

  struct Case {
    const char* name;
    bool reverse;
    std::function<void(std::string&)> damage;
    std::string fault;
  };
  // The exact texts also pin which fault is named when damage breaks several rules. Byte 4 * 4045
  // + 3 is an entry's high byte, so 0x19 becomes 0x18 and falls below the bias. Flipping 0x10 in
  // an item's third byte adds 0x100000, which the expected text writes as an OR because that bit
  // is clear in the original offset. Entry 6769 sits at byte 27076, the last of the reverse table.
  const Case cases[] = {
      {"list byte flipped off a line start", false, [&](std::string& b) { b[china_at] ^= 1; },
       forward_label + N(zhongguo ^ 1) + " is not at the start of a line of the dictionary"},
      {"list item moved to another line", false,
       [&](std::string& b) { Put24(b, china_at, zhongwen); },
       forward_label + N(zhongwen) + ", " + limit2 + " lists " + N(zhongguo) + " there"},
      {"list byte flipped past the end", false, [&](std::string& b) { b[china_at + 2] ^= 0x10; },
       forward_label + N(zhongguo | 0x100000) + " is past the end of the dictionary (" +
           N(dictionary_size) + " bytes)"},
      {"list item repeated", false, [&](std::string& b) { Put24(b, hill_at + 3, dao); },
       "key 6031, item 2 (index byte " + N(hill_at + 3) + "): offset " + N(dao) +
           " repeats the item before it"},
      {"list items swapped", false,
       [&](std::string& b) {
         // Both offsets remain valid line starts, so the order is the only thing wrong; it shows
         // at item 2, which is compared with the item before it.
         Put24(b, hill_at, shan);
         Put24(b, hill_at + 3, dao);
       },
       "key 6031, item 2 (index byte " + N(hill_at + 3) + "): offset " + N(dao) +
           " is below the item before it (" + N(shan) + "); lists ascend"},
      {"table byte flipped below the bias", false, [&](std::string& b) { b[4 * 4045 + 3] ^= 1; },
       "table entry 4045 is " + Hex((china_at + kBias) ^ 0x01000000u) + ", below the bias " +
           Hex(kBias)},
      {"table byte flipped by one", false,
       [&](std::string& b) { b[4 * static_cast<size_t>(k)] ^= 1; },
       "key " + N(k - 1) + " is " + N(k_length) + " bytes long (from " +
           N(SlotStart(*forward_, k - 1)) + "), not a whole number of 3-byte items"},
      {"table entry 0 wrong", false, [&](std::string& b) { Put32(b, 0, 0); },
       "table entry 0 is 0x00000000, expected 0x19989C40 (the 40000-byte table plus the bias "
       "0x19980000)"},
      {"reverse index in place of a forward one", false, [&](std::string& b) { b = *reverse_; },
       "table entry 0 is 0x199869C8, that of a reverse index; a forward index starts with "
       "0x19989C40"},
      {"first-entry byte flipped", true, [&](std::string& b) { b[da_at] ^= 1; },
       "slot 458 (QWM 2083) (index byte " + N(da_at) + "): first-entry value " + N(da ^ 1) +
           " is not at the start of a line of the dictionary"},
      {"first-entry moved to another line", true, [&](std::string& b) { Put24(b, da_at, daren); },
       "slot 458 (QWM 2083) (index byte " + N(da_at) + "): first-entry value " + N(daren) +
           ", a build of this dictionary writes " + N(da)},
      {"first-entry past the dictionary", true, [&](std::string& b) { Put24(b, da_at, 0xFFFFFF); },
       "slot 458 (QWM 2083) (index byte " + N(da_at) +
           "): first-entry value 16777215 is past "
           "the end of the dictionary (" +
           N(dictionary_size) + " bytes)"},
      {"spare reverse entry set", true, [&](std::string& b) { Put32(b, 4 * 6769, 5); },
       "table entry 6769 is 0x00000005, expected 0 (it marks no slot)"},
      {"truncated in the table", false, [&](std::string& b) { b.resize(30000); },
       "the file is 30000 bytes, shorter than its 40000-byte offset table"},
      {"truncated in the slots", false, [&](std::string& b) { b.resize(40010); },
       "table entry " + N(beyond) + " points to " + N(SlotStart(*forward_, beyond)) +
           ", beyond the end of the file (40010 bytes)"},
      {"truncated in the trailer", false, [&](std::string& b) { b.resize(b.size() - 10); },
       "the file ends 41 bytes after the last slot, expected the 51-byte trailer notice \"" +
           kForwardNotice + "\""},
      {"bytes after the trailer", false, [&](std::string& b) { b += '\0'; },
       "the file ends 52 bytes after the last slot, expected the 51-byte trailer notice \"" +
           kForwardNotice + "\""},
      {"trailer byte flipped", false, [&](std::string& b) { b.back() ^= 1; },
       "the trailer notice at " + N(forward_trailer) + " differs from \"" + kForwardNotice +
           "\" at its byte 50"},
      // Slot 6768 holds only its first-entry value; with the last byte gone,
      // the notice would start one byte earlier, at that value's last byte.
      {"reverse truncated by one", true, [&](std::string& b) { b.pop_back(); },
       "the trailer notice at " + N(reverse_size - 52) + " differs from \"" + kReverseNotice +
           "\" at its byte 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a fresh copy, so damage does not add up from case to case.
    std::string bytes = c.reverse ? *reverse_ : *forward_;
    c.damage(bytes);
    // Damage that goes unnoticed shows up as "OK" against the expected text, which reads better
    // than an empty optional.
    EXPECT_EQ(CheckBytes(bytes, c.reverse).value_or("OK"), c.fault);
  }
}

TEST_F(LookixFaultTest, IndexOfAnotherDictionaryIsCaught) {
  // The same dictionary, but 大's sense "old" made "huge", at the same length:
  // every offset is the same, only two keys differ.
  std::string other = *dictionary_;
  const std::string from = "/big/large/great/old/";
  const size_t at = other.find(from);
  ASSERT_NE(at, std::string::npos);
  other.replace(at, from.size(), "/big/large/great/new/");
  ScratchDir dir;
  WriteFile(dir / "NUVRA.DIC", other);
  // Run without arguments, the builder reads NUVRA.DIC, which now holds the edited text, and
  // writes WORDIX.DIC.
  Build(dir, test::WordixPath(), {});
  const std::string other_index = ReadFile(dir / "WORDIX.DIC");

  // "old" 12210+12100+10609 = 34919 -> 4922; "new" 12321+10609+13804 = 36734 -> 6737.
  ASSERT_EQ(KeyOf("old"), 4922);
  ASSERT_EQ(KeyOf("new"), 6737);
  const uint32_t da = Line("\xB4\xF3");
  // Two keys differ, but only the first is reported: 4922, where "old" is missing, comes before
  // 6737, where "new" is extra. The list at 4922 is empty because no other word of the edited
  // dictionary has that key.
  EXPECT_EQ(CheckBytes(other_index, false).value_or("OK"),
            "key 4922 ends after 0 items, a build of this dictionary with word limit 2 lists 1, "
            "the next being offset " +
                N(da));
  // And the other way round: the sample's index checked against the other dictionary.
  EXPECT_EQ(CheckBytes(*forward_, false, 2, &other).value_or("OK"),
            "key 4922, item 1 (index byte " + N(SlotStart(*forward_, 4922)) + "): offset " + N(da) +
                " is one too many, a build of this dictionary with word limit 2 lists 0 items");

  // Indexes of a dictionary that shares nothing with the sample.
  test::DictionaryShape shape;
  shape.entries = 300;
  WriteFile(dir / "g.dic", test::GenerateDictionary(shape));
  Build(dir, test::WordixPath(), {"g.dic", "gw.dic"});
  Build(dir, test::HanzixPath(), {"g.dic", "gh.dic"});
  // Puts the sample back, since NUVRA.DIC in this directory still holds the edited text.
  WriteFile(dir / "NUVRA.DIC", *dictionary_);
  Outcome r = Check(dir, {"NUVRA.DIC", "gw.dic", "gh.dic"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("gw.dic: FAULT: ", 0), 0u) << r.out;
  // The newline in front proves that the second fault starts its own line, so a fault in the first
  // index does not stop the check of the second.
  EXPECT_NE(r.out.find("\ngh.dic: FAULT: "), std::string::npos) << r.out;
}

TEST_F(LookixFaultTest, WrongWordLimitIsCaught) {
  // With word limit 3 the senses "/capital of China/", "/to have dinner/",
  // "/period of time/" and "/to see through/" are indexed too.
  struct Extra {
    // A word that limit 3 indexes for this line and limit 2 does not; both are looked up in the
    // sample rather than written as numbers.
    const char* word;
    const char* line;
  };
  const Extra extras[] = {{"capital", "\xB1\xB1\xBE\xA9"}, {"china", "\xB1\xB1\xBE\xA9"},
                          {"have", "\xB3\xD4\xB7\xB9"},    {"dinner", "\xB3\xD4\xB7\xB9"},
                          {"period", "\xCA\xB1\xBC\xE4"},  {"see", "\xCD\xB8\xCA\xD3"},
                          {"through", "\xCD\xB8\xCA\xD3"}};
  // Keys are compared in ascending order and the first difference is reported, so the extra word
  // with the smallest key decides which fault to expect.
  const Extra* first = std::min_element(
      std::begin(extras), std::end(extras),
      [](const Extra& a, const Extra& b) { return KeyOf(a.word) < KeyOf(b.word); });
  // Called this way, CheckIndex treats a differing limit as a fault, while the check command names
  // the limit and reports OK.
  std::optional<std::string> fault = CheckBytes(*forward3_, false);
  ASSERT_TRUE(fault);
  // The item number is left open, because the extra offset is sorted into a list that may already
  // hold others.
  EXPECT_EQ(fault->rfind("key " + N(KeyOf(first->word)) + ", item ", 0), 0u) << *fault;
  EXPECT_NE(fault->find("offset " + N(Line(first->line))), std::string::npos) << *fault;
  EXPECT_NE(fault->find("a build of this dictionary with word limit 2"), std::string::npos);
  // The same bytes are sound once the limit matches, so the fault above came from the limit alone.
  EXPECT_FALSE(CheckBytes(*forward3_, false, 3));
  // And the default index is wrong for word limit 3.
  EXPECT_TRUE(CheckBytes(*forward_, false, 3));
}

TEST_F(LookixFaultTest, CommandReportsFaultsOnStandardOutput) {
  ScratchDir dir;
  WriteFile(dir / "NUVRA.DIC", *dictionary_);
  std::string damaged = *forward_;
  damaged.resize(30000);
  WriteFile(dir / "WORDIX.DIC", damaged);
  WriteFile(dir / "HANZIX.DIC", *reverse_);
  // A fault is a result, not an error: it goes to standard output with status 1, and standard
  // error stays empty.
  Outcome r = Check(dir, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "WORDIX.DIC: FAULT: the file is 30000 bytes, shorter than its 40000-byte offset table\n"
            "HANZIX.DIC: OK\n");
  EXPECT_EQ(r.err, "");

  // An index that cannot be read is an I/O error; the other is still checked.
  r = Check(dir, {"NUVRA.DIC", "missing.dic"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "HANZIX.DIC: OK\n");
  EXPECT_EQ(r.err, "LOOKIX: Can't open file missing.dic for reading\n");
  // Without the dictionary there is nothing to compare against, so no index gets a line, not even
  // the sound HANZIX.DIC.
  r = Check(dir, {"missing.dic"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "LOOKIX: Can't open file missing.dic for reading\n");
}

}  // namespace
}  // namespace dix::lookix_test

#endif  // DIX_LOOKIX_PATH
