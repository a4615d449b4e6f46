// The reader library through its C API: opening (and refusing) files, and
// lookups compared with an independent scan of the dictionary.
#include "reader/dixread.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reader/word_rank.h"
#include "tests/independent_scan.h"
#include "tests/test_support.h"

// Returns the number of offsets it stored in offsets, which has room for most of them, or a dix
// error code negated when the lookup fails.
extern "C" int dix_test_lookup_from_c(const char* dictionary, const char* forward, const char* word,
                                      unsigned* offsets, int most);

namespace dix {
namespace {

using test::ScratchDir;

// What one lookup gave. The lines stay in the order dix_next returned them, so comparing them
// checks the order as well as the set.
struct Found {
  int code = -1;
  std::string message;
  std::vector<std::pair<uint32_t, int>> lines;  ///< offset, group
};

// Owns a reader and one cursor on it for the length of a test. The Find calls restart that same
// cursor, so results are copied into a Found before the next query.
class Library {
 public:
  Library(const std::string& dictionary, const std::string& forward, const std::string& reverse) {
    // An empty name stands for an index that is not given, which the C API takes as a null
    // pointer.
    code_ = dix_open(dictionary.c_str(), forward.empty() ? nullptr : forward.c_str(),
                     reverse.empty() ? nullptr : reverse.c_str(), &reader_);
    // After a failed open cursor_ stays null, so such tests ask for code() and message() alone and
    // run no lookup.
    if (code_ == DIX_OK) dix_cursor_open(reader_, &cursor_);
  }
  ~Library() {
    // The cursor belongs to the reader and has to go first.
    dix_cursor_close(cursor_);
    dix_close(reader_);
  }
  int code() const { return code_; }
  // Also asked after a failed open, when the text is expected to give the reason for the refusal.
  std::string message() const { return dix_errmsg(reader_); }
  dix_cursor* cursor() { return cursor_; }

  // The default limit of 2 matches the index that Build makes, since it runs the builder without a
  // limit.
  Found Words(const std::string& query, int limit = 2, int flags = 0) {
    return Collect(dix_find_words(cursor_, query.data(), query.size(), limit, flags));
  }
  Found Hanzi(const std::string& word, int groups = DIX_ALL) {
    return Collect(dix_find_hanzi(cursor_, word.data(), word.size(), groups));
  }

 private:
  // Steps the cursor to its end after a find that succeeded. A find that failed has no rows to
  // read, so its code is kept and dix_next is not called.
  Found Collect(int code) {
    Found found;
    found.code = code;
    dix_line line;
    if (code == DIX_OK) {
      while ((code = dix_next(cursor_, &line)) == DIX_ROW) {
        found.lines.push_back({line.offset, line.group});
      }
      // DIX_DONE is the normal end and leaves the code at DIX_OK. Any other code is an error met
      // while stepping, and it replaces DIX_OK, so a test sees damage whether the find or a later
      // step reports it. The lines read before it are kept.
      if (code != DIX_DONE) found.code = code;
    }
    if (found.code != DIX_OK) found.message = dix_cursor_errmsg(cursor_);
    return found;
  }

  int code_;
  dix_reader* reader_ = nullptr;
  dix_cursor* cursor_ = nullptr;
};

std::vector<uint32_t> Offsets(const Found& found) {
  std::vector<uint32_t> offsets;
  for (auto [offset, group] : found.lines) offsets.push_back(offset);
  return offsets;
}

class DixreadTest : public ::testing::Test {
 protected:
  // Writes the dictionary into the scratch directory and runs both builders there without
  // arguments, so that WORDIX.DIC and HANZIX.DIC appear under their default names. The text is
  // kept in dictionary_ because the scans that give the expected lines work on it.
  void Build(const std::string& dictionary) {
    dictionary_ = dictionary;
    test::WriteFile(dir_ / "NUVRA.DIC", dictionary);
    for (const char* program : {test::WordixPath(), test::HanzixPath()}) {
      test::ProgramResult r = test::RunProgram(program, {}, dir_.path());
      ASSERT_EQ(r.status, 0) << r.output;
    }
  }
  std::string Path(const char* name) const { return dir_ / name; }

  ScratchDir dir_;
  std::string dictionary_;
};

std::string Sample() {
  return test::ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC");
}

TEST_F(DixreadTest, EveryKeywordOfTheSampleFindsWhatAScanFinds) {
  Build(Sample());
  Library lib(Path("NUVRA.DIC"), Path("WORDIX.DIC"), "");
  ASSERT_EQ(lib.code(), DIX_OK) << lib.message();
  std::set<std::string> all;
  // Words are gathered at limit 3, the widest one tried below. At limits 1 and 2 some of them
  // therefore match no line, which covers lookups that find nothing.
  for (const test::ScannedLine& line : test::ScanLines(dictionary_)) {
    for (const std::string& w : test::KeywordsOf(line.text, 3)) all.insert(w);
  }
  // Keeps the loops below from passing on a nearly empty set of words.
  ASSERT_GT(all.size(), 50u);
  for (int limit : {1, 2, 3}) {
    // Build has already made the index for limit 2. The other two are written to W.DIC, which the
    // run for limit 3 overwrites.
    if (limit != 2) {
      test::RunProgram(test::WordixPath(), {"NUVRA.DIC", "W.DIC", std::to_string(limit)},
                       dir_.path());
    }
    Library with(Path("NUVRA.DIC"), Path(limit == 2 ? "WORDIX.DIC" : "W.DIC"), "");
    for (const std::string& w : all) {
      Found found = with.Words(w, limit);
      std::vector<uint32_t> want = test::LinesWithWords(dictionary_, {w}, limit);
      // An error would also leave the list of offsets empty, so where nothing is expected the code
      // has to show that the lookup itself succeeded.
      if (want.empty()) {
        EXPECT_EQ(found.code, DIX_OK) << w;
      }
      EXPECT_EQ(Offsets(found), want) << w << " limit " << limit;
    }
  }
}

TEST_F(DixreadTest, TheApiServesAProgramWrittenInC) {
  Build(Sample());
  unsigned offsets[16];
  const std::vector<uint32_t> want = test::LinesWithWords(dictionary_, {"big"}, 2);
  ASSERT_GE(want.size(), 2u);
  // The capital in "Big" checks that the query is lower-cased, as the expected lines come from a
  // scan for "big". The count is asserted before that many offsets are read from the array.
  ASSERT_EQ(dix_test_lookup_from_c(Path("NUVRA.DIC").c_str(), Path("WORDIX.DIC").c_str(), "Big",
                                   offsets, 16),
            static_cast<int>(want.size()));
  EXPECT_EQ(std::vector<uint32_t>(offsets, offsets + want.size()), want);
  // A reverse index handed over as the forward one makes the open fail, and the C program passes
  // the code on negated.
  EXPECT_EQ(dix_test_lookup_from_c(Path("NUVRA.DIC").c_str(), Path("HANZIX.DIC").c_str(), "big",
                                   offsets, 16),
            -DIX_EKIND);
}

TEST_F(DixreadTest, QueriesOfSeveralWordsDropStopWordsAsASenseDoes) {
  // The last line holds both "run" and "fast", but in two different senses, while the line before
  // it has them in one.
  Build(
      "\xB0\xA1 [a1] /to run/\n"
      "\xB0\xA2 [a1] /run/\n"
      "\xB0\xA3 [a1] /to/\n"
      "\xB0\xA4 [a1] /run fast/quick/\n"
      "\xB0\xA5 [a1] /run the/fast/\n");
  Library lib(Path("NUVRA.DIC"), Path("WORDIX.DIC"), "");
  struct Case {
    std::string query;
    std::vector<std::string> words;  // what the query stands for
  };
  const Case cases[] = {
      {"to run", {"run"}},           {"run", {"run"}},   {"to", {"to"}},
      {"Run FAST", {"run", "fast"}}, {"a run", {"run"}}, {"the fast run", {"fast", "run"}},
  };
  for (const Case& c : cases) {
    Found found = lib.Words(c.query);
    EXPECT_EQ(found.code, DIX_OK) << c.query << ": " << found.message;
    EXPECT_EQ(Offsets(found), test::LinesWithWords(dictionary_, c.words, 2)) << c.query;
  }
  // These queries leave no word to look up. "a" is dropped beside "run" above, but alone it is
  // refused, unlike "to".
  for (const char* nothing : {"a", "", "42 !"}) {
    EXPECT_EQ(lib.Words(nothing).code, DIX_EQUERY) << nothing;
  }
  // Stop words alone are asked for as they are; no sense is "the".
  const Found the = lib.Words("to the");
  EXPECT_EQ(the.code, DIX_OK) << the.message;
  EXPECT_TRUE(Offsets(the).empty());
}

TEST_F(DixreadTest, CursorsOfOneReaderAskForStopWordsAtOnce) {
  // The first such lookup of each cursor may make the reader's table of
  // stop senses while the others make or use it: all start at once, on a
  // dictionary long enough for the makings to overlap.
  std::string padded = Sample();
  for (int i = 0; i < 20000; ++i) padded += "# a comment line that makes the dictionary longer\n";
  Build(padded);
  dix_reader* reader = nullptr;
  // One reader serves all the threads, while each thread opens a cursor of its own.
  ASSERT_EQ(dix_open(Path("NUVRA.DIC").c_str(), Path("WORDIX.DIC").c_str(), nullptr, &reader),
            DIX_OK);
  // The sample's only senses of stop words that hold "to" are "/to/".
  std::vector<uint32_t> want;
  for (const test::ScannedLine& line : test::ScanLines(dictionary_)) {
    if (line.text.find("/to/") != std::string::npos) want.push_back(line.offset);
  }
  // Two lines are expected, so an empty result from a failed thread cannot pass as correct.
  ASSERT_EQ(want.size(), 2u);
  constexpr int kThreads = 4;
  std::vector<std::vector<uint32_t>> got(kThreads);
  std::vector<std::thread> threads;
  // Holds each thread until all four have opened their cursors, so that their first lookups start
  // together.
  std::latch start(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      dix_cursor* cursor = nullptr;
      const bool opened = dix_cursor_open(reader, &cursor) == DIX_OK;
      start.arrive_and_wait();
      // A thread without a cursor leaves only after it has arrived at the latch. Leaving earlier
      // would keep the others waiting for ever.
      if (!opened) return;
      for (int round = 0; round < 20; ++round) {
        // Each thread writes to its own element of a vector that is no longer resized, so no lock
        // is needed. Clearing it means the last round is what gets compared, and a find that fails
        // leaves it empty.
        got[t].clear();
        if (dix_find_words(cursor, "to", 2, 2, 0) != DIX_OK) break;
        dix_line line;
        while (dix_next(cursor, &line) == DIX_ROW) got[t].push_back(line.offset);
      }
      dix_cursor_close(cursor);
    });
  }
  // The joins come before got is read and before the reader is closed, as the threads use both.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], want) << "thread " << t;
  dix_close(reader);
}

TEST_F(DixreadTest, RankedWordsPutAWholeSenseFirstThenEarlySensesThenShortHeadwords) {
  // A whole sense first (a note in parentheses is no part of it), then the
  // earlier sense, then the shorter headword; in dictionary order last.
  Build(
      "\xB0\xA1\xB0\xA2\xB0\xA3 [a] /water/\n"
      "\xB0\xA4\xB0\xA5 [a] /salt water/\n"
      "\xB0\xA6 [a] /water (river)/\n"
      "\xB0\xA7\xB0\xA8 [a] /hot/water/\n"
      "\xB0\xA9 [a] /water/\n");
  Library lib(Path("NUVRA.DIC"), Path("WORDIX.DIC"), "");
  Found found = lib.Words("Water", 2, DIX_RANKED);
  ASSERT_EQ(found.code, DIX_OK) << found.message;
  // How each line begins, in the expected order. The two headwords of one character share the
  // first place and keep their dictionary order, the one of three characters follows, then the
  // line with "water" as its second sense, and "salt water" comes last.
  const std::vector<std::string> lines = {"\xB0\xA6 ", "\xB0\xA9 ", "\xB0\xA1", "\xB0\xA7",
                                          "\xB0\xA4"};
  ASSERT_EQ(found.lines.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(dictionary_.substr(found.lines[i].first, lines[i].size()), lines[i]) << i;
    // Group 1 marks the four lines where the query is a whole sense, and group 0 the line where it
    // is only part of one.
    EXPECT_EQ(found.lines[i].second, i < 4 ? 1 : 0) << i;
  }
}

TEST_F(DixreadTest, RankedWordsCountCompoundsThatLieBeyondTheLastRead) {
  // Lines of one whole sense each, told apart by their compounds alone;
  // long senses put the compounds of many of them across the end of a read.
  std::string dict;
  for (int i = 0; i < 60; ++i) {
    const std::string head = std::string("\xB0") + static_cast<char>(0xA1 + i);
    // The padding runs from 200 to 1099 bytes, so the lines start at uneven places. For i = 20 it
    // is 200 + 1060 % 900 = 360.
    dict += head + " [a] /water/" + std::string(200 + i * 53 % 900, 'z') + "/\n";
    // Gives a headword 0 to 7 compounds, written directly after its own line: 7 for i = 7, none
    // for i = 8. They begin with the same character and do not hold "water", so the lookup still
    // finds 60 lines.
    for (int j = 0; j < i % 8; ++j) {
      dict += head + "\xB1" + static_cast<char>(0xA1 + j) + " [a] /" +
              std::string(150 + (i * 37 + j * 101) % 700, 'y') + "/\n";
    }
  }
  Build(dict);
  Library lib(Path("NUVRA.DIC"), Path("WORDIX.DIC"), "");
  Found found = lib.Words("water", 2, DIX_RANKED);
  ASSERT_EQ(found.code, DIX_OK) << found.message;
  ASSERT_EQ(found.lines.size(), 60u);
  // The order the facts of each whole line and the bytes after it give.
  const std::vector<std::string_view> words = {"water"};
  std::vector<std::pair<uint64_t, uint32_t>> want;
  for (const auto& [offset, group] : found.lines) {
    // The view runs past the end of the line into the compounds that follow it. Near the end of
    // the dictionary substr cuts it short.
    const std::string_view text =
        std::string_view(dictionary_).substr(offset, reader::kCompoundBytes);
    want.push_back(
        {reader::RankKey(reader::RankFactsOf(text, words, words), reader::kAllRankRules), offset});
  }
  // A smaller key ranks higher. The offset is the second part of the pair, so lines with equal
  // keys fall into dictionary order.
  std::sort(want.begin(), want.end());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(found.lines[i].first, want[i].second) << i;
  }
}

TEST_F(DixreadTest, EveryHanziWordOfTheSampleFindsWhatAScanFinds) {
  Build(Sample());
  Library lib(Path("NUVRA.DIC"), "", Path("HANZIX.DIC"));
  ASSERT_EQ(lib.code(), DIX_OK) << lib.message();
  std::set<std::string> queries = test::HanziQueries(dictionary_, {});
  ASSERT_GT(queries.size(), 100u);
  for (const std::string& q : queries) {
    Found found = lib.Hanzi(q);
    ASSERT_EQ(found.code, DIX_OK) << found.message;
    // Compares the group of each line as well as its offset, in order.
    EXPECT_EQ(found.lines, test::LinesWithHanzi(dictionary_, q)) << q;
    // Asking for a single group has to give the lines of the full lookup that carry this group, in
    // the same order.
    for (int group : {DIX_EQUAL, DIX_PREFIX, DIX_CONTAINS}) {
      std::vector<std::pair<uint32_t, int>> want;
      for (auto line : test::LinesWithHanzi(dictionary_, q)) {
        if (line.second == group) want.push_back(line);
      }
      EXPECT_EQ(lib.Hanzi(q, group).lines, want) << q << " group " << group;
    }
  }
}

// Headwords made to catch a lookup out: characters that each have postings
// but never stand together, a word that begins one headword and stands
// inside another, words of one repeated character, a line longer than a
// read before the lines of a character, and a word longer than any
// headword.
TEST_F(DixreadTest, TrickyWordsFindExactlyTheirLines) {
  const std::string a = "\xB0\xA1", b = "\xB0\xA2", c = "\xB0\xA3", d = "\xB0\xA4", e = "\xB5\xE7";
  std::string dict = "# header one\n# header two\n";
  dict += a + " [x] /first/\n";
  dict += a + a + " [x] /twice/\n";
  dict += a + a + a + " [x] /three times/\n";
  dict += a + b + " [x] /ab/\n";
  dict += a + c + b + " [x] /acb/\n";
  dict += b + " [x] " + std::string(3000, 'z') + "/\n";  // longer than a read
  dict += b + a + " [x] /ba/\n";
  dict += b + c + " [x] /bc/\n";
  dict += c + a + b + " [x] /cab/\n";
  dict += c + d + a + " [x] /cda/\n";
  dict += d + c + " [x] /dc/\n";
  dict += e + b + " [x] /eb/\n";
  Build(dict);
  Library lib(Path("NUVRA.DIC"), "", Path("HANZIX.DIC"));
  ASSERT_EQ(lib.code(), DIX_OK) << lib.message();
  // The word a + b equals one headword and stands inside c + a + b, but a + c + b must not match
  // it. Four times a is longer than the longest run of a in the dictionary, and the last word has
  // six characters where the headwords have at most three.
  const std::string words[] = {a,     b,     c,     d,         e,
                               a + b, b + a, a + a, a + a + a, a + a + a + a,
                               c + b, d + b, b + c, c + a + b, a + b + c + d + e + a};
  for (const std::string& w : words) {
    Found found = lib.Hanzi(w);
    ASSERT_EQ(found.code, DIX_OK) << found.message;
    EXPECT_EQ(found.lines, test::LinesWithHanzi(dict, w)) << w;
  }
  // Stated outright as well, so that these two results do not rest on the scan being right.
  EXPECT_TRUE(lib.Hanzi(d + b).lines.empty());  // both have postings, never together
  EXPECT_FALSE(lib.Hanzi(c + a + b).lines.empty());
}

TEST_F(DixreadTest, QueriesThatAreNoHeadwordAreRefused) {
  Build(Sample());
  Library lib(Path("NUVRA.DIC"), "", Path("HANZIX.DIC"));
  // No headword holds what ends one, a cut or non-GB2312 character, or a
  // control byte; nor is one longer than 128 bytes.
  for (std::string q : {std::string(""), std::string("a b"), std::string("a/"), std::string("[a"),
                        std::string("a\tb"), std::string("a\r"), std::string("\x01"),
                        std::string("\xB0"), std::string("\xB0\xA1\xB0"), std::string("\xF8\xA1"),
                        std::string("\xB0\x41"), std::string(130, '\xB0'), std::string(129, 'a')}) {
    EXPECT_EQ(lib.Hanzi(q).code, DIX_EQUERY) << q;
  }
  // Any other GB2312 text may be a headword: not found here, not refused.
  for (std::string q : {std::string("ab"), std::string("\xA1\xA1"), std::string(128, 'a'),
                        std::string("\xB0\xA1") + "OK"}) {
    EXPECT_EQ(lib.Hanzi(q).code, DIX_OK) << q;
  }
  // The reader was opened with a reverse index alone, so a lookup by word has nothing to search.
  EXPECT_EQ(lib.Words("water").code, DIX_ENOINDEX);
  // 0 selects no group and 8 is none of the groups, so both count as misuse of the call and not as
  // a bad query.
  EXPECT_EQ(lib.Hanzi("\xB0\xA1", 0).code, DIX_EMISUSE);
  EXPECT_EQ(lib.Hanzi("\xB0\xA1", 8).code, DIX_EMISUSE);
}

// The files are never trusted: a damaged index gives a code and a message.
TEST_F(DixreadTest, DamagedIndexesAreRefusedWithAMessage) {
  Build(Sample());
  const std::string forward = test::ReadFile(Path("WORDIX.DIC"));
  const std::string reverse = test::ReadFile(Path("HANZIX.DIC"));
  struct Case {
    const char* what;
    std::string bytes;
    bool reverse;
    int code;
    const char* message;
  };
  // Overwrites bytes in a copy and keeps the length, so the damage is confined to the bytes put
  // in.
  auto with = [](std::string bytes, size_t at, std::string put) {
    bytes.replace(at, put.size(), put);
    return bytes;
  };
  // The table has 4-byte entries, so byte 400 is the start of entry 100. It becomes 0x7FFFFFFF,
  // and less the bias of 0x19980000 that is a slot start of 0x6667FFFF, far past the end of the
  // file.
  const Case cases[] = {
      {"short", forward.substr(0, 100), false, DIX_EDAMAGED, "shorter than its 40000-byte"},
      {"entry 0", with(forward, 0, "\x01"), false, DIX_EDAMAGED, "table entry 0 is"},
      {"other kind", reverse, false, DIX_EKIND, "is a reverse index, not a forward one"},
      {"other kind", forward, true, DIX_EKIND, "is a forward index, not a reverse one"},
      {"trailer", with(forward, forward.size() - 3, "x"), false, DIX_EDAMAGED, "trailer notice"},
      {"beyond", with(forward, 400, std::string("\xFF\xFF\xFF\x7F")), false, DIX_EDAMAGED,
       "beyond the end of the file"},
  };
  for (const Case& c : cases) {
    test::WriteFile(Path("BAD.DIC"), c.bytes);
    // The bad file takes the place the case names and the other index is left out, so the refusal
    // can come from this file alone.
    Library lib(Path("NUVRA.DIC"), c.reverse ? "" : Path("BAD.DIC"),
                c.reverse ? Path("BAD.DIC") : "");
    EXPECT_EQ(lib.code(), c.code) << c.what;
    EXPECT_NE(lib.message().find(c.message), std::string::npos) << c.what << ": " << lib.message();
  }
  // A file that is not there has a code of its own, apart from those for damaged ones.
  Library missing(Path("NUVRA.DIC"), Path("NONE.DIC"), "");
  EXPECT_EQ(missing.code(), DIX_EOPEN);
  EXPECT_EQ(missing.message(), "Can't open file " + Path("NONE.DIC") + " for reading");
}

TEST_F(DixreadTest, AnOpenWithoutAnyIndexIsMisuse) {
  Build(Sample());
  Library names(Path("NUVRA.DIC"), "", "");
  EXPECT_EQ(names.code(), DIX_EMISUSE);
  EXPECT_EQ(names.message(), "No index was named");
  const int fd = ::open(Path("NUVRA.DIC").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  dix_reader* reader = nullptr;
  // A descriptor of -1 stands for an index that is not given, like a null name in dix_open.
  EXPECT_EQ(dix_open_fds(fd, -1, -1, &reader), DIX_EMISUSE);
  EXPECT_STREQ(dix_errmsg(reader), "No index was named");
  // The reader is closed even though the open failed, and before the descriptor that the test
  // itself opened.
  dix_close(reader);
  ::close(fd);
}

TEST_F(DixreadTest, TheHeaderOfAnEmptyDictionaryIsTwoEmptyLines) {
  Build("");
  Library lib(Path("NUVRA.DIC"), Path("WORDIX.DIC"), Path("HANZIX.DIC"));
  ASSERT_EQ(lib.code(), DIX_OK) << lib.message();
  // Both buffers start with other text, so the empty lines have to be written by the call.
  char first[16] = "x";
  char second[16] = "x";
  EXPECT_EQ(dix_header(lib.cursor(), first, second, sizeof first), DIX_OK);
  EXPECT_STREQ(first, "");
  EXPECT_STREQ(second, "");
}

TEST_F(DixreadTest, AnOverlongQueryIsNamedShortInItsMessage) {
  // The message says what was wrong without handing the caller back a
  // query of any length.
  Build(Sample());
  Library lib(Path("NUVRA.DIC"), Path("WORDIX.DIC"), "");
  for (size_t length : {1024u, 65536u}) {
    // "water " takes 6 bytes, so the query is exactly length bytes long.
    const std::string query = "water " + std::string(length - 6, 'w');
    Found found = lib.Words(query);
    EXPECT_EQ(found.code, DIX_EQUERY);
    EXPECT_LT(found.message.size(), 200u) << found.message;
    EXPECT_NE(found.message.find("\"water www"), std::string::npos) << found.message;
    EXPECT_NE(found.message.find(std::to_string(length) + " bytes"), std::string::npos)
        << found.message;
  }
  // 6 + 1017 = 1023 bytes is still accepted, which together with the 1024 above fixes the limit.
  EXPECT_EQ(lib.Words("water " + std::string(1017, 'w')).code, DIX_OK);
}

// The 3-byte form of an offset in a posting list, low byte first: 0x012345 becomes 45 23 01. Bits
// above the lowest 24 are lost.
std::string Item24(uint32_t offset) {
  return {static_cast<char>(offset), static_cast<char>(offset >> 8),
          static_cast<char>(offset >> 16)};
}

TEST_F(DixreadTest, DamagedSlotsAreFoundWhenALookupReadsThem) {
  Build(Sample());
  const std::string forward = test::ReadFile(Path("WORDIX.DIC"));
  const std::string reverse = test::ReadFile(Path("HANZIX.DIC"));
  const std::string word = "big";
  ASSERT_GE(test::LinesWithWords(dictionary_, {word}, 2).size(), 2u);
  const int key = 1553;  // the word hash of "big"
  // Table entry 1553 starts at byte 6212. Taking the bias off gives the place in the file where
  // the list of this key begins.
  const uint32_t list = test::Le32(forward, 4 * key) - 0x19980000u;
  // The next entry marks where the list ends. Two items of 3 bytes are needed, because the cases
  // below read the second one to make up the first.
  ASSERT_GE(test::Le32(forward, 4 * key + 4) - 0x19980000u, list + 6);
  struct Case {
    const char* what;
    std::string item;  // first item of dog's list
    const char* message;
  };
  // Each case replaces the first item and leaves the second alone. For "descending" the first
  // becomes the second plus 1, so the fault shows at the second item. The strings with zero bytes
  // need their length given, or they would end at the first zero.
  const Case cases[] = {
      {"past the end", std::string("\xFF\xFF\x00", 3), "is past the end of the dictionary"},
      {"inside a line", std::string("\x05\x00\x00", 3), "is not at the start of a line"},
      {"repeat", forward.substr(list + 3, 3), "repeats the item before it"},
      {"descending", Item24(test::Le24(forward, list + 3) + 1), "is below the item before it"},
  };
  for (const Case& c : cases) {
    std::string bad = forward;
    bad.replace(list, 3, c.item);
    test::WriteFile(Path("BAD.DIC"), bad);
    Library lib(Path("NUVRA.DIC"), Path("BAD.DIC"), "");
    // The open has to succeed, since the table is untouched. The bad item comes to light when the
    // lookup reads the list.
    ASSERT_EQ(lib.code(), DIX_OK) << lib.message();
    Found found = lib.Words(word);
    EXPECT_EQ(found.code, DIX_EDAMAGED) << c.what;
    EXPECT_NE(found.message.find(c.message), std::string::npos) << c.what << ": " << found.message;
  }
  // A first-entry value past the dictionary.
  std::string bad = reverse;
  // The slot number follows from the character: (0xB4 - 0xB0) * 94 + (0xF3 - 0xA1) = 376 + 82 =
  // 458.
  const uint32_t slot = test::Le32(reverse, 4 * 458) - 0x19980000u;  // B4 F3
  // A reverse slot begins with its 3-byte first-entry value, ahead of the list, so this sets that
  // value to 0x7FFFFF.
  bad.replace(slot, 3, "\xFF\xFF\x7F");
  test::WriteFile(Path("BAD.DIC"), bad);
  Library lib(Path("NUVRA.DIC"), "", Path("BAD.DIC"));
  Found found = lib.Hanzi("\xB4\xF3");
  EXPECT_EQ(found.code, DIX_EDAMAGED);
  EXPECT_NE(found.message.find("first-entry value"), std::string::npos) << found.message;
}

}  // namespace
}  // namespace dix
