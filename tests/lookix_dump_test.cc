// LOOKIX dump: one line per key or slot, of an index as it stands.
#ifdef DIX_LOOKIX_PATH

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/lookix_test_helpers.h"
#include "tests/test_support.h"

namespace dix::lookix_test {
namespace {

std::string Items(const std::vector<uint32_t>& items) {
  std::string text;
  for (uint32_t item : items) {
    // Two appends, not " " + N(item): g++ 12 at -O3 warns falsely
    // (-Wrestrict) inside the temporary string's concatenation.
    text += ' ';
    text += N(item);
  }
  return text;
}

/// The sample dictionary, its index `file` as the builder wrote it, and
/// what "LOOKIX dump" printed for that index.
struct SampleDump {
  std::string dictionary;
  std::string index;
  Outcome r;
};

SampleDump DumpSample(const std::string& file) {
  ScratchDir dir;
  BuildSample(dir);
  return {ReadFile(dir / "NUVRA.DIC"), ReadFile(dir / file), RunLookixProgram(dir, {"dump", file})};
}

TEST(LookixDumpTest, ForwardIndexGivesALinePerKey) {
  const auto [dictionary, index, r] = DumpSample("WORDIX.DIC");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  std::string expected;
  for (int key = 0; key < 9999; ++key) {
    expected += "key " + N(key) + ":" + Items(ItemsOf(index, key, false)) + "\n";
  }
  EXPECT_TRUE(r.out == expected);
  // hill and reach share key 6031; china is key 4045.
  const std::string shared = "\nkey 6031: " + N(OffsetOfLine(dictionary, "\xB5\xBD")) + " " +
                             N(OffsetOfLine(dictionary, "\xC9\xBD")) + "\n";
  EXPECT_NE(r.out.find(shared), std::string::npos);
  EXPECT_NE(r.out.find("\nkey 4045: " + N(OffsetOfLine(dictionary, "\xD6\xD0\xB9\xFA")) + "\n"),
            std::string::npos);
}

TEST(LookixDumpTest, ReverseIndexGivesALinePerSlotWithItsFirstEntry) {
  const auto [dictionary, index, r] = DumpSample("HANZIX.DIC");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 6769u);
  // A lambda cannot capture a structured binding before clang 16.
  const std::string& text = dictionary;
  auto line = [&text](const char* prefix) { return N(OffsetOfLine(text, prefix)); };
  // Slot 0 (1601) has no entry of its own: it takes that of the first
  // hanzi headword, 爸爸.
  EXPECT_EQ(lines[0], "slot 0 1601 first " + line("\xB0\xD6") + ":\n");
  // 大 (2083): its own run, then 放大, 巨大, 伟大.
  EXPECT_EQ(lines[458], "slot 458 2083 first " + line("\xB4\xF3") + ": " +
                            line("\xB7\xC5\xB4\xF3") + " " + line("\xBE\xDE\xB4\xF3") + " " +
                            line("\xCE\xB0\xB4\xF3") + "\n");
  // After the last headword's character, the dictionary's length.
  EXPECT_EQ(lines[6768], "slot 6768 8801 first " + N(static_cast<long>(dictionary.size())) + ":\n");
  const uint32_t end = static_cast<uint32_t>(index.size() - 51);
  for (int slot = 0; slot < 6769; ++slot) {
    const uint32_t start = Le32(index, 4 * static_cast<size_t>(slot)) - 0x19980000u;
    const std::string want = "slot " + N(slot) + " " + N(slot / 94 + 16) +
                             (slot % 94 + 1 < 10 ? "0" : "") + N(slot % 94 + 1) + " first " +
                             N(Le24(index, start)) + ":" + Items(ItemsOf(index, slot, true, end)) +
                             "\n";
    if (lines[static_cast<size_t>(slot)] != want) {
      ADD_FAILURE() << "slot " << slot << ": " << lines[static_cast<size_t>(slot)];
      break;
    }
  }
}

TEST(LookixDumpTest, WhatIsNoSoundIndexIsNotDumped) {
  ScratchDir dir;
  BuildSample(dir);
  std::string damaged = ReadFile(dir / "WORDIX.DIC");
  damaged.resize(damaged.size() - 1);
  WriteFile(dir / "short.dic", damaged);
  struct Case {
    const char* file;
    std::string err;
  };
  const Case cases[] = {
      {"short.dic",
       "LOOKIX: Index short.dic is damaged: the file ends 50 bytes after the last slot, expected "
       "the 51-byte trailer notice \"WORDIX.DIC Copyright (C) 1998. All rights reserved.\"\n"},
      {"NUVRA.DIC",
       "LOOKIX: NUVRA.DIC is no index: it does not start like a forward or a reverse index\n"},
      {"none.dic", "LOOKIX: Can't open file none.dic for reading\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Outcome r = RunLookixProgram(dir, {"dump", c.file});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace dix::lookix_test

#endif  // DIX_LOOKIX_PATH
