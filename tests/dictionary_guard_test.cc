// The dictionary named as the index, or as one of the temporary files, under
// any name: the built programs refuse before they write anything, and leave
// the directory as it was.
#include "builder/dictionary_guard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/file_system.h"
#include "builder/builder_values.h"
#include "builder/dictionary.h"
#include "tests/spill_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

struct Case {
  const char* what;
  std::string dictionary;                                ///< the name the dictionary file has
  std::function<std::string(const ScratchDir&)> output;  ///< makes and names the output path
};

std::string SampleDictionary() {
  return ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC");
}

class DictionaryGuardTest : public ::testing::TestWithParam<Builder> {};

TEST_P(DictionaryGuardTest, RefusesEveryNameOfTheDictionary) {
  const Builder& b = GetParam();
  const std::string stem = b.name;
  const std::vector<Case> cases = {
      {"the same name", "dict.dic", [](const ScratchDir&) { return "dict.dic"; }},
      {"another relative path", "dict.dic", [](const ScratchDir&) { return "./dict.dic"; }},
      {"an absolute path", "dict.dic", [](const ScratchDir& dir) { return dir / "dict.dic"; }},
      {"a hard link", "dict.dic",
       [](const ScratchDir& dir) {
         EXPECT_EQ(::link((dir / "dict.dic").c_str(), (dir / "hard.idx").c_str()), 0);
         return "hard.idx";
       }},
      {"a chain of symbolic links", "dict.dic",
       [](const ScratchDir& dir) {
         EXPECT_EQ(::symlink("dict.dic", (dir / "one.idx").c_str()), 0);
         EXPECT_EQ(::symlink(dir.path().c_str(), (dir / "here").c_str()), 0);
         EXPECT_EQ(::symlink("here/one.idx", (dir / "two.idx").c_str()), 0);
         return "two.idx";
       }},
      {"the first temporary file", stem + ".000", [](const ScratchDir&) { return "out.idx"; }},
      {"the last temporary file", stem + ".098", [](const ScratchDir&) { return "out.idx"; }},
  };
  const std::string bytes = SampleDictionary();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteFile(dir / c.dictionary, bytes);
    const std::string output = c.output(dir);
    const std::vector<std::string> before = ListDir(dir.path());
    // Temporary files are checked by name, so the named output is reported.
    const std::string named = c.dictionary == "dict.dic" ? output : c.dictionary;
    ProgramResult run = RunProgram(b.path, {c.dictionary, output}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, stem + ": File " + named + " is the dictionary; it is not overwritten\n");
    EXPECT_EQ(ReadFile(dir / c.dictionary), bytes);
    EXPECT_EQ(ListDir(dir.path()), before);
  }
}

TEST_P(DictionaryGuardTest, ACopyOrAnotherBuildersTemporaryNameIsNoDictionary) {
  const Builder& b = GetParam();
  const std::string other = b.name == std::string("WORDIX") ? "HANZIX.000" : "WORDIX.000";
  ScratchDir dir;
  const std::string bytes = SampleDictionary();
  WriteFile(dir / other, bytes);
  WriteFile(dir / "copy.dic", bytes);
  ProgramResult into_copy = RunProgram(b.path, {other, "copy.dic"}, dir.path());
  EXPECT_EQ(into_copy.status, 0) << into_copy.output;
  ProgramResult fresh = RunProgram(b.path, {other, "fresh.idx"}, dir.path());
  EXPECT_EQ(fresh.status, 0) << fresh.output;
  EXPECT_EQ(ReadFile(dir / other), bytes);
  EXPECT_EQ(ReadFile(dir / "copy.dic"), ReadFile(dir / "fresh.idx"));
}

TEST_P(DictionaryGuardTest, RefusesATemporaryFileOfThisDirectoryAsTheIndex) {
  // The join deletes its temporary files once the index is in place: an
  // index under one of their names would be gone after a run reported done.
  const Builder& b = GetParam();
  const std::string first = TemporaryName(b, 0);
  const std::vector<Case> cases = {
      {"the first", "", [&](const ScratchDir&) { return first; }},
      {"the last, by another path", "",
       [&](const ScratchDir&) { return "./" + TemporaryName(b, 98); }},
      {"an absolute path", "", [&](const ScratchDir& dir) { return dir / TemporaryName(b, 7); }},
      {"a symbolic link to one", "",
       [&](const ScratchDir& dir) {
         EXPECT_EQ(::symlink(TemporaryName(b, 3).c_str(), (dir / "link.idx").c_str()), 0);
         return "link.idx";
       }},
      {"a hard link to one left by a failed run", "",
       [&](const ScratchDir& dir) {
         WriteFile(dir / TemporaryName(b, 1), "left behind");
         EXPECT_EQ(::link((dir / TemporaryName(b, 1)).c_str(), (dir / "hard.idx").c_str()), 0);
         return "hard.idx";
       }},
  };
  const std::string bytes = SampleDictionary();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteFile(dir / "dict.dic", bytes);
    const std::string output = c.output(dir);
    const std::vector<std::string> before = ListDir(dir.path());
    ProgramResult run = RunProgram(b.path, {"dict.dic", output}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, std::string(b.name) + ": File " + output +
                              " is a temporary file name; the index needs another\n");
    EXPECT_EQ(ListDir(dir.path()), before);
  }

  // Beyond the names, or in another directory, it is a file like any other.
  ScratchDir dir;
  WriteFile(dir / "dict.dic", bytes);
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  for (const std::string& output : {std::string(b.name) + ".099", "sub/" + first}) {
    ProgramResult run = RunProgram(b.path, {"dict.dic", output}, dir.path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Exists(dir / output));
  }
}

/// What RefuseToOverwrite says, run in `dir`: its message, or nothing.
std::string Refusal(FileSystem& fs, const ScratchDir& dir, const std::string& index,
                    const BuilderValues& values) {
  char here[4096];
  EXPECT_NE(::getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(::chdir(dir.path().c_str()), 0);
  std::string said;
  try {
    Dictionary dictionary(fs, "dict.dic", values);
    RefuseToOverwrite(fs, dictionary, index, values);
  } catch (const Failure& failure) {
    said = failure.message();
  }
  EXPECT_EQ(::chdir(here), 0);
  return said;
}

TEST(DictionaryGuardListingTest, TheDirectoryListedOrEveryNameAskedAboutSayTheSame) {
  // The real disk lists the working directory once; a file system that does
  // not list is asked about every temporary name. Both must refuse alike,
  // whatever lies in the directory -- among many files too, which the real
  // disk does not list.
  enum Refused { kNo, kYes, kEither };  // either: as the file system folds letters
  struct Setup {
    const char* what;
    std::string index;
    std::function<void(const ScratchDir&)> make;
    Refused refused;
  };
  auto link = [](const char* to, const std::string& at) {
    EXPECT_EQ(::symlink(to, at.c_str()), 0) << at;
  };
  const Setup setups[] = {
      {"nothing else", "out.idx", [](const ScratchDir&) {}, kNo},
      {"a temporary name linked to the dictionary", "out.idx",
       [&](const ScratchDir& dir) { link("dict.dic", dir / "WORDIX.007"); }, kYes},
      {"the same name in other letters", "out.idx",
       [&](const ScratchDir& dir) { link("dict.dic", dir / "wordix.007"); }, kEither},
      {"a link that leads nowhere", "out.idx",
       [&](const ScratchDir& dir) { link("gone", dir / "WORDIX.001"); }, kNo},
      {"the index under a temporary name", "WORDIX.012", [](const ScratchDir&) {}, kYes},
      {"a temporary name linked to the index", "out.idx",
       [&](const ScratchDir& dir) {
         WriteFile(dir / "out.idx", "previous");
         link("out.idx", dir / "WORDIX.003");
       },
       kYes},
      {"many files, and a temporary name linked to the dictionary", "out.idx",
       [&](const ScratchDir& dir) {
         for (int i = 0; i < 1500; ++i) WriteFile(dir / std::to_string(i), "");
         link("dict.dic", dir / "WORDIX.050");
       },
       kYes},
  };
  for (const Setup& setup : setups) {
    ScratchDir dir;
    WriteFile(dir / "dict.dic", "\xb0\xa1 [r] /cat/\n");
    setup.make(dir);
    PassThroughFileSystem unlisted;
    const std::string asked = Refusal(unlisted, dir, setup.index, kForwardBuilder);
    EXPECT_EQ(Refusal(RealFileSystem(), dir, setup.index, kForwardBuilder), asked) << setup.what;
    if (setup.refused != kEither) {
      EXPECT_EQ(!asked.empty(), setup.refused == kYes) << setup.what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Builders, DictionaryGuardTest, ::testing::Values(kWordix, kHanzix),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dix::test
