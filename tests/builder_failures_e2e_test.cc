// The built WORDIX and HANZIX on real files when something is wrong: one
// table of cases run over both builders. Each ends with status 1 and its
// message (or, just below the size limit, with the right index), leaves a
// previous index as it was and no file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/expected_runs.h"
#include "tests/test_support.h"

namespace dix {
namespace {

using test::ListDir;
using test::ProgressLines;
using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

/// A builder as these cases see it.
struct Builder {
  const char* name;
  const char* program;
  std::string (*banner)(const std::string& index, const std::string& dictionary);
  /// Puts the builder's fixture at small.dic.
  void (*copy_fixture)(const ScratchDir& dir);
  /// Arguments after the two file names that make it trace the scan, and
  /// what it prints of the fixture with them before it opens the index.
  std::vector<std::string> trace;
  std::string (*traced_scan)();
  /// What it prints of the fixture without them.
  std::string (*scan)();
  /// Its reads of a dictionary of 16777215 NUL bytes (none an entry).
  int full_reads;
  /// The index of a dictionary of `length` bytes without an entry.
  std::string (*empty_index)(uint32_t length);
  /// Where `LOOKIX check` takes its index: (forward, reverse).
  bool reverse;
};

std::string WordixBanner(const std::string& index, const std::string& dictionary) {
  return test::ForwardBanner(index, dictionary);
}
std::string WordixScan() {
  return ProgressLines(test::kWordixFixtureProgress);
}
void CopyWordixFixture(const ScratchDir& dir) {
  WriteFile(dir / "small.dic", ReadFile(test::WordixFixturePath()));
}

std::string HanzixTracedScan() {
  return test::HanzixFixtureVerboseScan() + "About to Open Output file\n";
}
std::string HanzixScan() {
  std::string out;
  for (int line = 0; line <= 6; ++line) out += test::Progress(line == 6 ? 3 : 0, line);
  return out;
}

const Builder kWordix{
    "WORDIX",
    test::WordixPath(),
    WordixBanner,
    CopyWordixFixture,
    {},
    WordixScan,
    WordixScan,
    // 16400 reads of 1023 bytes, then 15 bytes without a line feed that
    // end the scan.
    16400,
    [](uint32_t) { return test::ForwardIndex({}); },
    false,
};

const Builder kHanzix{
    "HANZIX",
    test::HanzixPath(),
    test::ReverseBanner,
    [](const ScratchDir& dir) { test::CopyHanzixFixture(dir); },
    {"v"},
    HanzixTracedScan,
    HanzixScan,
    // 8196 pieces of 2047 bytes, then 3 bytes without a line feed; every
    // slot carries the length.
    8196,
    [](uint32_t length) { return test::ReverseIndex(test::FirstEntries({}, length), {}); },
    true,
};

/// An index from an earlier run, which a failed run must leave alone.
constexpr char kPrevious[] = "previous";

struct FailureCase {
  const char* name;
  /// Makes the files of the case in `dir`, besides out.dic.
  std::function<void(const ScratchDir& dir, const Builder& b)> prepare;
  std::vector<std::string> files;  ///< the file names given
  bool traced;                     ///< with the builder's trace arguments
  bool full_device;                ///< the index is /dev/full
  int status;
  /// All it prints.
  std::function<std::string(const Builder& b)> output;
  /// The directory afterwards.
  std::vector<std::string> left;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

void MakeSparse(const std::string& path, off_t size) {
  WriteFile(path, "");
  ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

void Nothing(const ScratchDir&, const Builder&) {}
void CopyFixture(const ScratchDir& dir, const Builder& b) {
  b.copy_fixture(dir);
}

const FailureCase kCases[] = {
    {"MissingDictionary",
     Nothing,
     {"nothere.dic", "out.dic"},
     false,
     false,
     1,
     [](const Builder& b) {
       return std::string(b.name) + ": Can't open file nothere.dic for reading\n";
     },
     {"out.dic"}},
    {"DictionaryThatIsAFolder",
     [](const ScratchDir& dir, const Builder&) {
       ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
     },
     {"folder", "out.dic"},
     false,
     false,
     1,
     [](const Builder& b) { return std::string(b.name) + ": File folder is not a regular file\n"; },
     {"folder", "out.dic"}},
    {"DictionaryThatIsAPipeNobodyWritesTo",
     // Opening it must not wait for a writer.
     [](const ScratchDir& dir, const Builder&) {
       ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
     },
     {"pipe", "out.dic"},
     false,
     false,
     1,
     [](const Builder& b) { return std::string(b.name) + ": File pipe is not a regular file\n"; },
     {"out.dic", "pipe"}},
    {"DictionaryOfSixteenMebibytesIsRefused",
     [](const ScratchDir& dir, const Builder&) { MakeSparse(dir / "big.dic", 16777216); },
     {"big.dic", "out.dic"},
     false,
     false,
     1,
     [](const Builder& b) {
       return std::string(b.name) + ": File big.dic is too large (limit 16777215 bytes)\n";
     },
     {"big.dic", "out.dic"}},
    {"DictionaryJustBelowTheLimitIsRead",
     [](const ScratchDir& dir, const Builder&) { MakeSparse(dir / "big.dic", 16777215); },
     {"big.dic", "out.dic"},
     false,
     false,
     0,
     [](const Builder& b) {
       return b.banner("out.dic", "big.dic") + ProgressLines(std::vector<int>(b.full_reads, 0)) +
              test::MaxLen(0);
     },
     {"big.dic", "out.dic"}},
    {"IndexThatCannotBeCreatedIsRefusedBeforeTheScan",
     CopyFixture,
     {"small.dic", "missing/out.dic"},
     true,
     false,
     1,
     [](const Builder& b) {
       return std::string(b.name) + ": Can't open file missing/out.dic for writing\n";
     },
     {"out.dic", "small.dic"}},
    {"FullDiskEndsWithWritingError",
     CopyFixture,
     {"small.dic", "/dev/full"},
     false,
     true,
     1,
     [](const Builder& b) {
       return b.banner("/dev/full", "small.dic") + b.scan() + "Writing Error or Disk Full!\n";
     },
     {"out.dic", "small.dic"}},
};

class BuilderFailureTest
    : public ::testing::TestWithParam<std::tuple<const Builder*, FailureCase>> {};

TEST_P(BuilderFailureTest, EndsAsTheTableSays) {
  const Builder& b = *std::get<0>(GetParam());
  const FailureCase& c = std::get<1>(GetParam());
  if (c.full_device && !test::HaveFullDevice()) GTEST_SKIP() << "no /dev/full device here";
  ScratchDir dir(c.full_device ? test::Reach::kNobody : test::Reach::kOwner);
  if (c.full_device && !test::NobodyCanReach(dir.path())) {
    GTEST_SKIP() << test::NobodySkipReason(dir.path());
  }
  WriteFile(dir / "out.dic", kPrevious);
  c.prepare(dir, b);
  std::vector<std::string> args = c.files;
  if (c.traced) args.insert(args.end(), b.trace.begin(), b.trace.end());
  // A run that waits for something that never comes ends instead of
  // holding the suite.
  auto run = c.full_device ? test::RunWritingToFullDevice(b.program, args, dir.path())
                           : test::RunProgram(b.program, args, dir.path(), [] { ::alarm(120); });
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.output, c.output(b));
  EXPECT_EQ(ListDir(dir.path()), c.left);
  if (c.status != 0) {
    EXPECT_EQ(ReadFile(dir / "out.dic"), kPrevious);
    return;
  }
  const std::string dictionary = c.files[0];
  const auto length = static_cast<uint32_t>(ReadFile(dir / dictionary).size());
  EXPECT_TRUE(ReadFile(dir / "out.dic") == b.empty_index(length)) << "the index differs";
  test::ExpectChecksOk(dir.path(), dictionary, b.reverse ? "-" : "out.dic",
                       b.reverse ? "out.dic" : "-");
}

INSTANTIATE_TEST_SUITE_P(Builders, BuilderFailureTest,
                         ::testing::Combine(::testing::Values(&kWordix, &kHanzix),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)->name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace dix
