// Chinese lookups on dictionaries in any order: the lines found are always
// those a scan of the dictionary finds; only the way to them differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "reader/dixread.h"
#include "tests/dictionary_generator.h"
#include "tests/hanzi_lines.h"
#include "tests/independent_scan.h"
#include "tests/test_support.h"

#ifdef DIX_LOOKIX_PATH
#include "lookixd/dix_dictionaries.h"
#include "tests/lookix_test_helpers.h"
#endif

namespace dix {
namespace {

using test::ScratchDir;

// A dictionary as its two header lines and its other lines, each with its
// line feed.
struct Lines {
  std::string header;
  std::vector<std::string> body;

  std::string Text() const {
    std::string text = header;
    for (const std::string& line : body) text += line;
    return text;
  }
};

Lines Split(const std::string& text) {
  Lines lines;
  size_t at = 0;
  for (int n = 0; at < text.size(); ++n) {
    const size_t end = text.find('\n', at) + 1;
    (n < 2 ? lines.header : lines.body.emplace_back()) += text.substr(at, end - at);
    at = end;
  }
  return lines;
}

bool ByHeadword(const std::string& a, const std::string& b) {
  // std::string compares bytes as unsigned char, as the order asks.
  return test::HeadwordOf(a) < test::HeadwordOf(b);
}

Lines Generated() {
  test::DictionaryShape shape;
  shape.entries = 1200;
  shape.seed = 17;
  shape.hanzi_pool = 24;  // many headwords share characters, and repeat them
  return Split(test::GenerateDictionary(shape));
}

Lines Ordered() {
  Lines lines = Generated();
  std::stable_sort(lines.body.begin(), lines.body.end(), ByHeadword);
  return lines;
}

struct OrderCase {
  const char* name;
  std::function<Lines()> make;
  int path_at_open;  ///< dix_hanzi_path right after the open
  int path_after;    ///< and after every word has been looked up
};

const OrderCase kOrderCases[] = {
    {"in headword order", Ordered, DIX_HANZI_RANGES, DIX_HANZI_RANGES},
    {"as generated", Generated, DIX_HANZI_TABLE, DIX_HANZI_TABLE},
    {"in order with lines added at the end",
     [] {
       Lines lines = Ordered();
       for (int i = 0; i < 5; ++i) lines.body.push_back(lines.body[i * 7]);
       return lines;
     },
     DIX_HANZI_TABLE, DIX_HANZI_TABLE},
    {"by first character only",
     [] {
       Lines lines = Generated();
       std::stable_sort(
           lines.body.begin(), lines.body.end(),
           [](const std::string& a, const std::string& b) { return a.compare(0, 2, b, 0, 2) < 0; });
       return lines;
     },
     DIX_HANZI_TABLE, DIX_HANZI_TABLE},
    // Ordered, but a range holds lines of no character: only the walk
    // through that range can tell.
    {"in order with a section break inside a range",
     [] {
       Lines lines = Ordered();
       const size_t middle = lines.body.size() / 2;
       lines.body.insert(lines.body.begin() + static_cast<long>(middle), {"\n", "# more\n"});
       return lines;
     },
     DIX_HANZI_RANGES, DIX_HANZI_TABLE},
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

class HanziOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(HanziOrderTest, EveryWordFindsWhatAScanFinds) {
  const OrderCase& c = GetParam();
  const std::string dictionary = c.make().Text();
  test::ReverseSet set(dictionary);
  ASSERT_TRUE(set.ok());
  dix_reader* reader = set.reader();
  dix_cursor* cursor = set.cursor();
  EXPECT_EQ(dix_hanzi_path(reader), c.path_at_open);

  const std::set<std::string> queries = test::HanziQueries(dictionary, {});
  ASSERT_GT(queries.size(), 500u);
  for (const std::string& q : queries) {
    const std::vector<std::pair<uint32_t, int>> all = test::LinesWithHanzi(dictionary, q);
    for (int groups : {DIX_ALL, DIX_EQUAL, DIX_PREFIX, DIX_CONTAINS, DIX_EQUAL | DIX_PREFIX}) {
      std::vector<std::pair<uint32_t, int>> want;
      for (auto line : all) {
        if (line.second & groups) want.push_back(line);
      }
      const std::vector<std::pair<uint32_t, int>> got = test::HanziLines(cursor, q, groups);
      ASSERT_EQ(got, want) << c.name << ": word of " << q.size() / 2 << " hanzi, groups " << groups;
    }
  }
  EXPECT_EQ(dix_hanzi_path(reader), c.path_after);
}

INSTANTIATE_TEST_SUITE_P(Orders, HanziOrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

// A line moved into another character's range of a large ordered
// dictionary, where the open may not look: a read of the whole dictionary
// finds it, and the lookups take the table from then on.
// A large ordered dictionary with a line of its first character (the
// first after the first line whose headword has two or more hanzi) moved
// into the middle, into another character's range; `*moved` is that line.
std::string WithALineMoved(std::string* moved) {
  test::DictionaryShape shape;
  shape.entries = 8000;
  shape.seed = 23;
  shape.hanzi_pool = 60;
  Lines lines = Split(test::GenerateDictionary(shape));
  std::stable_sort(lines.body.begin(), lines.body.end(), ByHeadword);
  size_t at = 1;
  while (test::HeadwordOf(lines.body[at]).size() < 4) ++at;
  EXPECT_EQ(lines.body[at].substr(0, 2), lines.body[0].substr(0, 2));
  *moved = lines.body[at];
  lines.body.erase(lines.body.begin() + static_cast<long>(at));
  lines.body.insert(lines.body.begin() + static_cast<long>(lines.body.size() / 2), *moved);
  return lines.Text();
}

TEST(HanziOrderCheckTest, AWholeDictionaryCheckPutsLookupsOnTheTable) {
  std::string moved;
  const std::string dictionary = WithALineMoved(&moved);
  test::ReverseSet set(dictionary);
  ASSERT_TRUE(set.ok());
  dix_reader* reader = set.reader();
  dix_cursor* cursor = set.cursor();
  int warnings = 0;
  ASSERT_EQ(dix_check_dictionary(cursor, nullptr, nullptr, &warnings), DIX_OK);
  EXPECT_EQ(warnings & DIX_WARN_ORDER, DIX_WARN_ORDER);
  EXPECT_EQ(dix_hanzi_path(reader), DIX_HANZI_TABLE);
  const std::string head(test::HeadwordOf(moved));
  for (const std::string& word : {head.substr(0, 2), head}) {
    EXPECT_EQ(test::HanziLines(cursor, word, DIX_ALL), test::LinesWithHanzi(dictionary, word));
  }
}

#ifdef DIX_LOOKIX_PATH

// LOOKIXD opens the same dictionary: the check of its set reads the whole
// dictionary, finds the line moved, and its lookups take the table, so
// every line of the word and of its first character is served.
TEST(HanziOrderLookixdTest, ALineMovedWhereTheOpenDoesNotLookIsServed) {
  std::string moved;
  const std::string dictionary = WithALineMoved(&moved);
  ScratchDir dir;
  test::WriteFile(dir / "D.DIC", dictionary);
  lookix_test::Build(dir, test::HanzixPath(), {"D.DIC", "D.IDX"});
  const std::shared_ptr<const lookixd::Dictionaries> set =
      lookixd::OpenDictionaries(dir / "D.DIC", "", dir / "D.IDX");
  const std::string head(test::HeadwordOf(moved));
  const struct {
    std::string word;
    lookixd::Strategy strategy;
    int groups;
  } cases[] = {{head, lookixd::Strategy::kExact, DIX_EQUAL},
               {head.substr(0, 2), lookixd::Strategy::kPrefix, DIX_EQUAL | DIX_PREFIX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.word.size() / 2) + " hanzi");
    char utf8[64];
    size_t written = 0;
    ASSERT_EQ(dix_to_utf8(c.word.data(), c.word.size(), utf8, sizeof utf8, &written), DIX_OK);
    std::vector<lookixd::Entry> found;
    bool more = false;
    set->Lookup(0, c.strategy, std::string_view(utf8, written), {0, 100000}, found, more);
    std::vector<uint32_t> got;
    for (const lookixd::Entry& entry : found) got.push_back(static_cast<uint32_t>(entry.offset));
    std::vector<uint32_t> want;
    for (auto [offset, group] : test::LinesWithHanzi(dictionary, c.word)) {
      if (group & c.groups) want.push_back(offset);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
  }
}

// LOOKIX says once that the dictionary is out of order, and the command it
// gives puts it in order: the reordered dictionary's lookups take the ranges
// and print the same lines.
TEST(HanziOrderLookixTest, WarnsOnceWithACommandThatOrdersTheDictionary) {
  ScratchDir dir;
  test::WriteFile(dir / "my dict.dic", Generated().Text());
  lookix_test::Build(dir, test::HanzixPath(), {"my dict.dic", "A.IDX"});
  const std::string word = Ordered().body[600].substr(0, 2);
  lookix_test::Outcome before =
      lookix_test::RunLookixProgram(dir, {"hanzi", word, "my dict.dic", "A.IDX", "--raw"});
  ASSERT_EQ(before.status, 0) << before.err;
  EXPECT_EQ(test::Count(before.err, "WARNING"), 1) << before.err;
  const std::string marker = "puts one in order:\n  ";
  const size_t at = before.err.find(marker);
  ASSERT_NE(at, std::string::npos) << before.err;
  const std::string command = before.err.substr(
      at + marker.size(), before.err.find('\n', at + marker.size()) - (at + marker.size()));
  test::ProgramResult sorted = test::RunProgram("/bin/sh", {"-c", command}, dir.path());
  ASSERT_EQ(sorted.status, 0) << command << ": " << sorted.output;

  const std::string reordered = test::ReadFile(dir / "ORDERED.DIC");
  Lines want = Ordered();
  EXPECT_EQ(reordered, want.Text());
  lookix_test::Build(dir, test::HanzixPath(), {"ORDERED.DIC", "B.IDX"});
  lookix_test::Outcome after =
      lookix_test::RunLookixProgram(dir, {"hanzi", word, "ORDERED.DIC", "B.IDX", "--raw"});
  ASSERT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.err, "");
  // The same lines; each group in its dictionary's order.
  auto lines = [](const std::string& out) {
    std::vector<std::string> v = Split("\n\n" + out).body;
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(lines(after.out), lines(before.out));
}

// The line moved where the open does not look: a lookup of the word, or
// of its first character, still prints every line that holds it, and
// says the dictionary is out of order.
TEST(HanziOrderLookixTest, ALineMovedWhereTheOpenDoesNotLookIsFoundAndWarnedOf) {
  std::string moved;
  const std::string dictionary = WithALineMoved(&moved);
  {
    test::ReverseSet set(dictionary);
    ASSERT_TRUE(set.ok());
    ASSERT_EQ(dix_hanzi_path(set.reader()), DIX_HANZI_RANGES) << "the open saw the line moved";
  }
  ScratchDir dir;
  test::WriteFile(dir / "D.DIC", dictionary);
  lookix_test::Build(dir, test::HanzixPath(), {"D.DIC", "D.IDX"});
  const std::string head(test::HeadwordOf(moved));
  ASSERT_GE(head.size(), 4u) << "a word of two or more hanzi";
  for (const std::string& word : {head, head.substr(0, 2)}) {
    for (const char* group : {"--exact", "--prefix", "--contains"}) {
      SCOPED_TRACE(std::to_string(word.size() / 2) + " hanzi " + group);
      lookix_test::Outcome r =
          lookix_test::RunLookixProgram(dir, {"hanzi", word, "D.DIC", "D.IDX", "--raw", group});
      std::vector<std::string> want;
      const int wanted = std::string(group) == "--exact" ? DIX_EQUAL
                         : group[2] == 'p'               ? DIX_PREFIX
                                                         : DIX_CONTAINS;
      for (auto [offset, g] : test::LinesWithHanzi(dictionary, word)) {
        if (g == wanted)
          want.push_back(dictionary.substr(offset, dictionary.find('\n', offset) + 1 - offset));
      }
      std::vector<std::string> got = Split("\n\n" + r.out).body;
      std::sort(want.begin(), want.end());
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, want);
      EXPECT_EQ(r.status, want.empty() ? 1 : 0) << r.err;
      EXPECT_EQ(test::Count(r.err, "is not ordered by its headwords"), 1) << r.err;
    }
  }
}

#endif

}  // namespace
}  // namespace dix
