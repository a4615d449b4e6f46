// Replacing the index: a failed build leaves the previous index (or its
// absence) exactly as it was and no stray file; a finished one takes the
// place of the old file, through a symbolic link, with its permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/atomic_output.h"
#include "base/format.h"
#include "base/messages.h"
#include "tests/test_support.h"

namespace dix {
namespace {

using test::EndsWith;
using test::FaultyFileSystem;
using test::ListDir;
using test::ProgramResult;
using test::ReadFile;
using test::RunWordixInProcess;
using test::ScratchDir;
using test::WriteFile;

// Both the clean reference and the `d.dic` of every test here are made from this one dictionary,
// so any run that succeeds must give the bytes that `CleanIndex` returns.
const std::string kFixture = std::string(DIX_FIXTURES) + "/wordix/small.dic";

// `readlink` writes no terminating zero, so the string is built from the returned length. A path
// that is missing or is a plain file gives an empty string, so a link that was replaced by a file
// fails the comparison with its target.
std::string LinkTarget(const std::string& path) {
  char buffer[4096];
  ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

// `stat` follows links, so for a link this is the mode of the file behind it. The value for a
// failed call has bits outside 07777 and so equals no mode a test expects.
unsigned ModeOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return ~0u;
  return st.st_mode & 07777;
}

enum class Before { kPreviousIndex, kNoIndex, kLinkToPreviousIndex };

const char* Name(Before b) {
  switch (b) {
    case Before::kPreviousIndex:
      return "previous index";
    case Before::kNoIndex:
      return "no index";
    case Before::kLinkToPreviousIndex:
      return "link to previous index";
  }
  return "?";
}

/// A dictionary and whatever stands at the index path before a run.
struct Scene {
  // The body relies on `dir` and `index` being set already: members are initialized in the order
  // they are declared, and `index` is built from `dir`, so `dir` must stay above it.
  explicit Scene(Before before) : before(before) {
    WriteFile(dir / "d.dic", ReadFile(kFixture));
    // Made in every scene, linked or not, so that `ExpectIndex` can look for stray files in it
    // each time.
    EXPECT_EQ(::mkdir((dir / "store").c_str(), 0755), 0);
    if (before == Before::kPreviousIndex) WriteFile(index, kPrevious);
    if (before == Before::kLinkToPreviousIndex) {
      WriteFile(dir / "store/real.dic", kPrevious);
      // The target is relative, so it is resolved from the directory holding the link, not from
      // the working directory of the test.
      EXPECT_EQ(::symlink("store/real.dic", index.c_str()), 0);
    }
  }

  /// The index path and the file behind it hold `content` (none: absent),
  /// and nothing else lies in either directory.
  void ExpectIndex(const std::string* content, const std::string& what) const {
    const std::string real =
        before == Before::kLinkToPreviousIndex ? dir / "store/real.dic" : index;
    // Null fits only `kNoIndex`: in the link scene `i.dic` itself would still be listed, and the
    // comparison below would fail.
    if (content == nullptr) {
      EXPECT_FALSE(test::Exists(real)) << what;
      EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"d.dic", "store"})) << what;
    } else {
      ASSERT_TRUE(test::Exists(real)) << what;
      const std::string got = ReadFile(real);
      // Compared inside EXPECT_TRUE so that a mismatch reports the two sizes and not the binary
      // contents.
      EXPECT_TRUE(got == *content)
          << what << ": " << got.size() << " bytes, wanted " << content->size();
      EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"d.dic", "i.dic", "store"})) << what;
    }
    if (before == Before::kLinkToPreviousIndex) {
      EXPECT_EQ(LinkTarget(index), "store/real.dic") << what << ": the link stays a link";
      EXPECT_EQ(ListDir(dir / "store"), std::vector<std::string>{"real.dic"}) << what;
    } else {
      EXPECT_TRUE(ListDir(dir / "store").empty()) << what;
    }
  }

  // The length is given because the text holds a zero byte: 14 characters and 3 control bytes make
  // 17, while without it the string would end after the 14.
  const std::string kPrevious = std::string("previous index\0\x01\x02", 17);
  Before before;
  ScratchDir dir;
  std::string index = dir / "i.dic";
};

// The reference comes from a run with no fault set. EXPECT is used since ASSERT can't be in a
// function that returns a value.
std::string CleanIndex() {
  ScratchDir dir;
  ProgramResult run = RunWordixInProcess({kFixture, dir / "i.dic"});
  EXPECT_EQ(run.status, 0) << run.output;
  return ReadFile(dir / "i.dic");
}

struct FaultCase {
  FaultyFileSystem::Op op;
  const char* name;
};

TEST(IndexOutputTest, FailureAtAnyStepKeepsWhatWasThere) {
  const std::string clean = CleanIndex();
  const FaultCase faults[] = {
      // (No seek: the index is written front to back.)
      {FaultyFileSystem::kCreate, "create"}, {FaultyFileSystem::kWrite, "write"},
      {FaultyFileSystem::kSync, "sync"},     {FaultyFileSystem::kClose, "close"},
      {FaultyFileSystem::kRename, "rename"},
  };
  for (Before before : {Before::kPreviousIndex, Before::kNoIndex, Before::kLinkToPreviousIndex}) {
    for (const FaultCase& fault : faults) {
      // Fail the first call of the kind, then the second, ... until the run
      // gets past every call of it.
      long failed = 0;
      for (long n = 1; n < 100; ++n) {
        // A new scene for each `n`, so that nothing a failed run left behind can hide in, or
        // spoil, the next one.
        Scene setup(before);
        FaultyFileSystem fs;
        fs.FailAt(fault.op, n);
        ProgramResult run = RunWordixInProcess({setup.dir / "d.dic", setup.index}, fs);
        const std::string what =
            std::string(Name(before)) + ", " + fault.name + " #" + std::to_string(n);
        // Fewer calls than `n` means the fault never struck, so this run must succeed. With three
        // writes, for example, `n` = 1, 2 and 3 fail and `n` = 4 ends here.
        if (fs.calls(fault.op) < n) {
          EXPECT_EQ(run.status, 0) << what << "\n" << run.output;
          setup.ExpectIndex(&clean, what);
          break;
        }
        ++failed;
        EXPECT_EQ(run.status, 1) << what;
        // A failed create is reported with the index path as it was given, even when that is a
        // link; the other four faults share one message.
        const std::string message = fault.op == FaultyFileSystem::kCreate
                                        ? Format(msg::kCantOpenForWriting, "WORDIX", setup.index)
                                        : std::string(msg::kWritingError);
        EXPECT_TRUE(EndsWith(run.output, message)) << what << "\n" << run.output;
        setup.ExpectIndex(before == Before::kNoIndex ? nullptr : &setup.kPrevious, what);
      }
      // Without this, an operation the program never calls would pass unnoticed: `n` = 1 would go
      // straight to the success branch.
      EXPECT_GE(failed, 1) << Name(before) << ", " << fault.name << ": never called";
    }
  }
}

// --- the real program: links and permissions --------------------------------

test::ProgramResult RunWithUmask(const std::string& dir, const std::vector<std::string>& args,
                                 mode_t mask) {
  // The mask belongs to a whole process, so it is set in the hook handed to `RunProgram` and not
  // here, where it would also affect the files the tests write.
  return test::RunProgram(test::WordixPath(), args, dir, [mask] { ::umask(mask); });
}

TEST(IndexOutputTest, ReplacedFileKeepsItsPermissions) {
  const std::string clean = CleanIndex();
  for (unsigned mode : {0640u, 0604u, 0600u}) {
    ScratchDir dir;
    WriteFile(dir / "d.dic", ReadFile(kFixture));
    WriteFile(dir / "i.dic", "previous");
    ASSERT_EQ(::chmod((dir / "i.dic").c_str(), mode), 0);
    // With no umask a plain create would give 0666: the mode must come from
    // the old file.
    auto run = RunWithUmask(dir.path(), {"d.dic", "i.dic"}, 0);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ModeOf(dir / "i.dic"), mode) << std::oct << mode;
    EXPECT_TRUE(ReadFile(dir / "i.dic") == clean);
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"d.dic", "i.dic"}));
  }
}

TEST(IndexOutputTest, NewIndexGetsThePermissionsOfAPlainCreate) {
  const std::string clean = CleanIndex();
  struct Case {
    mode_t mask;
    unsigned mode;
  };
  // Each mode is 0666 with the bits of the mask cleared: 027 takes write from the group and
  // everything from others, leaving 0640.
  for (Case c : {Case{022, 0644}, Case{0, 0666}, Case{077, 0600}, Case{027, 0640}}) {
    ScratchDir dir;
    WriteFile(dir / "d.dic", ReadFile(kFixture));
    auto run = RunWithUmask(dir.path(), {"d.dic", "i.dic"}, c.mask);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ModeOf(dir / "i.dic"), c.mode) << "umask " << std::oct << c.mask;
    EXPECT_TRUE(ReadFile(dir / "i.dic") == clean);
  }
}

TEST(IndexOutputTest, SymbolicLinkIsFollowed) {
  const std::string clean = CleanIndex();
  ScratchDir dir;
  WriteFile(dir / "d.dic", ReadFile(kFixture));
  ASSERT_EQ(::mkdir((dir / "store").c_str(), 0755), 0);
  WriteFile(dir / "store/real.dic", "previous");
  // Differs from the 0644 that a plain create gives under the mask 022 used below, so a mode not
  // taken from the old file shows.
  ASSERT_EQ(::chmod((dir / "store/real.dic").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("store/real.dic", (dir / "i.dic").c_str()), 0);
  // A link whose file does not exist yet: the file is made where it points.
  ASSERT_EQ(::symlink("store/new.dic", (dir / "j.dic").c_str()), 0);

  ASSERT_EQ(RunWithUmask(dir.path(), {"d.dic", "i.dic"}, 022).status, 0);
  ASSERT_EQ(RunWithUmask(dir.path(), {"d.dic", "j.dic"}, 022).status, 0);

  // Both links must still be links with their old targets; a rename onto the link's own path would
  // have put a plain file there.
  EXPECT_EQ(LinkTarget(dir / "i.dic"), "store/real.dic");
  EXPECT_EQ(LinkTarget(dir / "j.dic"), "store/new.dic");
  EXPECT_TRUE(ReadFile(dir / "store/real.dic") == clean);
  EXPECT_TRUE(ReadFile(dir / "store/new.dic") == clean);
  EXPECT_EQ(ModeOf(dir / "store/real.dic"), 0640u);
  // No old file stood here to take a mode from, so 0666 less the mask 022 applies.
  EXPECT_EQ(ModeOf(dir / "store/new.dic"), 0644u);
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"d.dic", "i.dic", "j.dic", "store"}));
  EXPECT_EQ(ListDir(dir / "store"), (std::vector<std::string>{"new.dic", "real.dic"}));
}

}  // namespace
}  // namespace dix
