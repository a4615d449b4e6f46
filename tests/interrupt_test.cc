// The built programs interrupted by a real signal at several points of a
// run: each point is held still by not reading the program's output, so
// that it waits in a write of it. The run must end by that signal, remove
// its unfinished index file, keep the previous index and its temporary files.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/dictionary_generator.h"
#include "tests/spill_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

constexpr char kPrevious[] = "previous index";

// Segments of lines that share one word and one hanzi, each long enough to
// pass the 4000 bytes the store holds for one key: a spill per segment.
std::string SpillingDictionary() {
  std::string text = "# made up\n# to be interrupted\n";
  for (int segment = 0; segment < 12; ++segment) {
    for (int line = 0; line < 1400; ++line) {
      text += Hanzi(3000 + (line * 7 + segment) % 3000) + Hanzi(segment);
      text += " [x] /" + GeneratedWord(segment) + "/" + GeneratedWord(1000 + line) + "/\n";
    }
  }
  return text;
}

// Many lines, no spill.
std::string PlainDictionary() {
  DictionaryShape shape;
  shape.entries = 100000;
  shape.vocabulary = 20000;
  return GenerateDictionary(shape);
}

bool HasUnfinished(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.find(".new-") != std::string::npos) return true;
  }
  return false;
}

int TemporaryCount(const Builder& b, const std::vector<std::string>& names) {
  int n = 0;
  for (const std::string& name : names) n += IsTemporaryName(b, name);
  return n;
}

struct Point {
  const char* what;
  const Builder* builder;
  bool spilling;       ///< which dictionary
  bool verbose;        ///< HANZIX with its trace
  std::string marker;  ///< held still at the first write of output after this
  int sig;
  bool unfinished_index;  ///< the .new- file exists at that point
  bool temporaries;       ///< temporary files exist at that point
};

// The last spill comes after the index file is made; it and the join print
// more than the 64 KiB the program buffers, so the program is held still
// before the index is done.
std::string LastSpill(const Builder& b, const std::string& dictionary) {
  ScratchDir dir;
  WriteFile(dir / kDictionary, dictionary);
  ProgramResult run = RunProgram(b.path, {kDictionary, kIndex}, dir.path());
  EXPECT_EQ(run.status, 0);
  int spills = Count(run.output, "\nWriting to temporary file: ");
  EXPECT_GE(spills, 3);
  return "\nWriting to temporary file: " + TemporaryName(b, spills - 1) + "\n";
}

TEST(InterruptTest, EachSignalAtEachPointRemovesTheUnfinishedIndex) {
  const std::string spilling = SpillingDictionary();
  const std::string plain = PlainDictionary();
  const std::vector<Point> points = {
      {"WORDIX scanning", &kWordix, false, false, "line=", SIGINT, false, false},
      {"HANZIX scanning", &kHanzix, false, false, "line=", SIGHUP, false, false},
      {"WORDIX after a spill", &kWordix, true, false, "Writing to temporary file: WORDIX.002\n",
       SIGTERM, false, true},
      {"HANZIX in a spill", &kHanzix, true, true, "Writing to temporary file: HANZIX.002\n", SIGINT,
       false, true},
      {"WORDIX in the last spill or the join", &kWordix, true, false, LastSpill(kWordix, spilling),
       SIGHUP, true, true},
      {"HANZIX in the last spill or the join", &kHanzix, true, false, LastSpill(kHanzix, spilling),
       SIGTERM, true, true},
      {"HANZIX in the fix-up", &kHanzix, false, true, "File out.idx Opened\n", SIGINT, true, false},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.what);
    const Builder& b = *p.builder;
    ScratchDir dir;
    WriteFile(dir / kDictionary, p.spilling ? spilling : plain);
    WriteFile(dir / kIndex, kPrevious);
    std::vector<std::string> args = {kDictionary, kIndex};
    if (p.verbose) args.push_back("verbose");

    ChildProcess run(b.path, args, dir.path(), 4096);
    ASSERT_TRUE(run.ReadUntil(p.marker)) << run.output().substr(0, 300);
    ASSERT_TRUE(run.WaitUntilAsleep());
    const std::vector<std::string> held = ListDir(dir.path());
    EXPECT_EQ(HasUnfinished(held), p.unfinished_index);
    EXPECT_EQ(TemporaryCount(b, held) > 0, p.temporaries);

    ASSERT_EQ(::kill(run.pid(), p.sig), 0);
    ChildProcess::End end = run.Finish();
    EXPECT_EQ(end.signal, p.sig);
    EXPECT_EQ(end.status, -1);
    const std::vector<std::string> after = ListDir(dir.path());
    EXPECT_FALSE(HasUnfinished(after));
    EXPECT_TRUE(ReadFile(dir / kIndex) == kPrevious);
    EXPECT_EQ(TemporaryCount(b, after), TemporaryCount(b, held)) << "temporary files stay";
  }
}

TEST(InterruptTest, AReaderOfTheOutputThatGoesAwayLeavesNoUnfinishedIndex) {
  const std::string spilling = SpillingDictionary();
  for (const Builder* b : {&kWordix, &kHanzix}) {
    SCOPED_TRACE(b->name);
    ScratchDir dir;
    WriteFile(dir / kDictionary, spilling);
    WriteFile(dir / kIndex, kPrevious);
    ChildProcess run(b->path, {kDictionary, kIndex}, dir.path(), 4096);
    ASSERT_TRUE(run.ReadUntil(LastSpill(*b, spilling)));
    ASSERT_TRUE(run.WaitUntilAsleep());
    ASSERT_TRUE(HasUnfinished(ListDir(dir.path())));
    run.CloseOutput();
    ChildProcess::End end = run.Finish();
    EXPECT_EQ(end.signal, SIGPIPE);
    EXPECT_FALSE(HasUnfinished(ListDir(dir.path())));
    EXPECT_TRUE(ReadFile(dir / kIndex) == kPrevious);
  }
}

TEST(InterruptTest, AnIgnoredSignalStaysIgnored) {
  // As under nohup: the run goes on and writes its index.
  const std::string spilling = SpillingDictionary();
  for (const Builder* b : {&kWordix, &kHanzix}) {
    SCOPED_TRACE(b->name);
    ScratchDir dir;
    WriteFile(dir / kDictionary, spilling);
    ASSERT_EQ(RunProgram(b->path, {kDictionary, "alone.idx"}, dir.path()).status, 0);
    WriteFile(dir / kIndex, kPrevious);

    ChildProcess run(b->path, {kDictionary, kIndex}, dir.path(), 4096,
                     [] { ::signal(SIGHUP, SIG_IGN); });
    ASSERT_TRUE(run.ReadUntil(LastSpill(*b, spilling)));
    ASSERT_TRUE(run.WaitUntilAsleep());
    ASSERT_TRUE(HasUnfinished(ListDir(dir.path())));
    ASSERT_EQ(::kill(run.pid(), SIGHUP), 0);
    ChildProcess::End end = run.Finish();
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.signal, 0);
    EXPECT_TRUE(ReadFile(dir / kIndex) == ReadFile(dir / "alone.idx"));
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"alone.idx", kDictionary, kIndex}));
  }
}

}  // namespace
}  // namespace dix::test
