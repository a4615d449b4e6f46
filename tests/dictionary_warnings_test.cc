// What LOOKIX check and dix_check_dictionary say about a dictionary itself.
#include "reader/dictionary_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/dixread.h"
#include "tests/test_support.h"

namespace dix::reader {
namespace {

// The vector lists the expected warnings in order: sorting first, then the missing line feed, then
// bytes outside GB2312. Each kind appears once however often it occurs.
TEST(DictionaryWarningsTest, EachKindOnceWithTheFirstPlaceMet) {
  const std::string header = "# title\n# licence\n";
  struct Case {
    const char* what;
    std::string dictionary;
    std::vector<std::pair<int, std::string>> warnings;  // kind, a part of the message
  };
  const Case cases[] = {
      {"ordered", header + "\xB0\xA1 [a] /a/\n\xB0\xA1\xB0\xA2 [a] /b/\n\xB0\xA2 [b] /c/\n", {}},
      {"empty", "", {}},
      {"header only, out of order and unended", "\xB0\xA2 [b] /x/\n\xB0\xA1 [a] /y/\n", {}},
      {"out of order",
       header + "\xB0\xA1 [a] /a/\n\xB0\xA3 [c] /c/\n\xB0\xA2 [b] /b/\n\xB0\xA1 [a] /a/\n",
       {{DIX_WARN_ORDER, "line 5 (offset 40) sorts before"}}},
      {"comment lines do not count", header + "\xB0\xA1 [a] /a/\n# x\n\xB0\xA2 [b] /b/\n", {}},
      {"no line feed at the end",
       header + "\xB0\xA1 [a] /a/\n\xB0\xA2 [b] /b/",
       {{DIX_WARN_NO_END, "the last line (offset 29) has no line feed"}}},
      {"UTF-8",
       header + "\xE5\xA4\xA7 [da4] /big/\n",
       {{DIX_WARN_NOT_GB2312, "bytes that are no GB2312 text: 1, the first at offset 20 (0xA7)"}}},
      {"all three",
       header + "\xB0\xA2 [b] /b/\n\xB0\xA1 [a] /\x80/",
       {{DIX_WARN_ORDER, "line 4 (offset 29)"},
        {DIX_WARN_NO_END, "(offset 29)"},
        {DIX_WARN_NOT_GB2312, "GB2312 text: 1, the first at offset 37 (0x80)"}}},
  };
  for (const Case& c : cases) {
    std::vector<DictionaryWarning> got = DictionaryWarnings(c.dictionary);
    // The sizes must agree before the loop below, which indexes both vectors with one counter.
    ASSERT_EQ(got.size(), c.warnings.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.warnings[i].first) << c.what;
      EXPECT_NE(got[i].message.find(c.warnings[i].second), std::string::npos)
          << c.what << ": " << got[i].message;
    }
  }
}

TEST(DictionaryWarningsTest, TheCApiCallsBackForEach) {
  test::ScratchDir dir;
  // After two header lines, A2 stands before A1 and the last line has no line feed, which gives
  // two of the three kinds.
  test::WriteFile(dir / "d.dic", "# a\n# b\n\xB0\xA2 [b] /b/\n\xB0\xA1 [a] /a/");
  // A reader needs an index; the warnings are about the dictionary alone.
  ASSERT_EQ(test::RunProgram(test::HanzixPath(), {"d.dic", "h.idx"}, dir.path()).status, 0);
  dix_reader* reader = nullptr;
  ASSERT_EQ(dix_open((dir / "d.dic").c_str(), nullptr, (dir / "h.idx").c_str(), &reader), DIX_OK);
  dix_cursor* cursor = nullptr;
  ASSERT_EQ(dix_cursor_open(reader, &cursor), DIX_OK);
  std::vector<int> seen;
  int warnings = 0;
  // The lambda captures nothing, so it converts to a plain C function pointer; the vector travels
  // through the context argument instead.
  auto warn = [](void* context, int warning, const char* message) {
    static_cast<std::vector<int>*>(context)->push_back(warning);
    EXPECT_NE(message[0], '\0');
  };
  EXPECT_EQ(dix_check_dictionary(cursor, warn, &seen, &warnings), DIX_OK);
  EXPECT_EQ(seen, (std::vector<int>{DIX_WARN_ORDER, DIX_WARN_NO_END}));
  // The kinds are separate bits, and the last argument receives all those reported, combined with
  // OR.
  EXPECT_EQ(warnings, DIX_WARN_ORDER | DIX_WARN_NO_END);
  dix_cursor_close(cursor);
  dix_close(reader);
}

}  // namespace
}  // namespace dix::reader
