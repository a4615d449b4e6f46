// Opening a set while its files are replaced on disk: what LOOKIXD serves
// is a set that passed the check, never one put together from files of
// two generations. The replacement happens at a fixed point, from inside
// the file-system seam, so no timing is involved.
#ifdef DIX_LOOKIX_PATH

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "lookixd/dix_dictionaries.h"
#include "tests/test_support.h"

namespace dix::lookixd {
namespace {

using test::ReadFile;
using test::RunProgram;
using test::WriteFile;

const std::string kFixture = std::string(DIX_FIXTURES) + "/lookixd.dic";
// 大's line, and the same with a sense of the same length changed: the
// offsets of every line stay, so an index of one fits the other's shape.
const std::string kBig = "\xB4\xF3 [da4] /big/";
const std::string kFat = "\xB4\xF3 [da4] /fat/";

/// The real disk, on which `hook` runs once, right after the first open of
/// `trigger`.
class ReplacingFileSystem : public test::PassThroughFileSystem {
 public:
  ReplacingFileSystem(std::string trigger, std::function<void()> hook)
      : trigger_(std::move(trigger)), hook_(std::move(hook)) {}
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override {
    std::unique_ptr<ReadableFile> file = PassThroughFileSystem::OpenForReading(path);
    if (path == trigger_ && hook_) std::exchange(hook_, nullptr)();
    return file;
  }

 private:
  std::string trigger_;
  std::function<void()> hook_;
};

/// Whether the set's English lookup of `word` lists 大's line.
bool ListsBig(const Dictionaries& set, const std::string& word) {
  Definition lines;
  try {
    lines = set.Define(0, word);
  } catch (const QueryError& error) {
    ADD_FAILURE() << word << ": " << error.what();
  }
  for (std::string_view line : lines.lines) {
    if (line.starts_with("大 ")) return true;
  }
  return false;
}

class SetOpenTest : public ::testing::Test {
 protected:
  /// `text` as `name`.dic with its two indexes `name`.wix, `name`.hix.
  void Build(const std::string& name, const std::string& text) {
    WriteFile(dir_ / (name + ".dic"), text);
    ASSERT_EQ(RunProgram(test::WordixPath(), {name + ".dic", name + ".wix"}, dir_.path()).status,
              0);
    ASSERT_EQ(RunProgram(test::HanzixPath(), {name + ".dic", name + ".hix"}, dir_.path()).status,
              0);
  }
  void Move(const std::string& from, const std::string& to) {
    ASSERT_EQ(std::rename((dir_ / from).c_str(), (dir_ / to).c_str()), 0) << from;
  }

  test::ScratchDir dir_;
};

TEST_F(SetOpenTest, FilesReplacedWhileTheSetOpensAreNeverServedUnchecked) {
  const std::string old_text = ReadFile(kFixture);
  std::string new_text = old_text;
  new_text.replace(new_text.find(kBig), kBig.size(), kFat);
  struct Case {
    const char* name;
    /// Puts the files in place before the open.
    std::function<void()> before;
    /// Runs once the open has the dictionary open.
    std::function<void()> meanwhile;
  };
  const Case cases[] = {
      // A new dictionary and its indexes moved in one by one, the first
      // just before the open, the others while it runs.
      {"a new set moved in file by file",
       [&] {
         Build("old", old_text);
         Build("new", new_text);
         Move("old.wix", "WORDIX.DIC");
         Move("old.hix", "HANZIX.DIC");
         Move("new.dic", "NUVRA.DIC");
       },
       [&] {
         Move("new.wix", "WORDIX.DIC");
         Move("new.hix", "HANZIX.DIC");
       }},
      // A truncated dictionary put in place and at once replaced by the
      // whole one, which the indexes are of.
      {"a truncated dictionary replaced at once",
       [&] {
         Build("new", new_text);
         WriteFile(dir_ / "NUVRA.DIC", new_text.substr(0, new_text.size() / 2));
         Move("new.wix", "WORDIX.DIC");
         Move("new.hix", "HANZIX.DIC");
       },
       [&] { Move("new.dic", "NUVRA.DIC"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    ReplacingFileSystem fs(dir_ / "NUVRA.DIC", c.meanwhile);
    std::shared_ptr<const Dictionaries> set;
    try {
      set = OpenDictionaries(dir_ / "NUVRA.DIC", dir_ / "WORDIX.DIC", dir_ / "HANZIX.DIC",
                             std::make_shared<AnswerCache>(8 << 20), fs);
    } catch (const Failure& failure) {
      ADD_FAILURE() << "refused, though the files on disk are a sound set now: "
                    << failure.message();
      continue;
    }
    // The files are the new set once the open ends: that set is served
    // whole, every English lookup answered from it.
    EXPECT_TRUE(ListsBig(*set, "fat"));
    EXPECT_FALSE(ListsBig(*set, "big"));
    EXPECT_TRUE(ListsBig(*set, "large"));
  }
}

TEST_F(SetOpenTest, EachFileIsOpenedAndReadOnceAndNoneAfterwards) {
  Build("set", ReadFile(kFixture));
  test::CountingFileSystem fs;
  std::shared_ptr<const Dictionaries> set =
      OpenDictionaries(dir_ / "set.dic", dir_ / "set.wix", dir_ / "set.hix",
                       std::make_shared<AnswerCache>(8 << 20), fs);
  // Lookups of both databases and a pinyin one read nothing more.
  EXPECT_TRUE(ListsBig(*set, "big"));
  const Definition big = set->Define(1, "大");
  const Definition da4 = set->Define(1, "da4");
  EXPECT_EQ(big.lines.size() + da4.lines.size(), 2u);
  std::map<std::string, test::CountingFileSystem::Counts> expected;
  for (const char* name : {"set.dic", "set.wix", "set.hix"}) {
    expected[dir_ / name] = {1, ReadFile(dir_ / name).size()};
  }
  ASSERT_EQ(fs.counts().size(), expected.size());
  for (const auto& [path, counts] : fs.counts()) {
    EXPECT_EQ(counts.opens, expected[path].opens) << path;
    EXPECT_EQ(counts.bytes, expected[path].bytes) << path;
  }
}

}  // namespace
}  // namespace dix::lookixd

#endif  // DIX_LOOKIX_PATH
