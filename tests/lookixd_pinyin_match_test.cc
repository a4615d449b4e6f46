// MATCH on pinyin input, as completing clients (GoldenDict, Emacs) ask it:
// sessions answering from the real files of a small dictionary, without
// sockets.
#ifdef DIX_LOOKIX_PATH

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lookixd/dict/session.h"
#include "lookixd/dix_dictionaries.h"
#include "lookixd/reload.h"
#include "tests/test_support.h"

namespace dix::lookixd {
namespace {

using test::ReadFile;
using test::RunProgram;
using test::WriteFile;

class PinyinMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "NUVRA.DIC", ReadFile(std::string(DIX_FIXTURES) + "/lookixd.dic"));
    ASSERT_EQ(RunProgram(test::WordixPath(), {"NUVRA.DIC", "WORDIX.DIC"}, dir_.path()).status, 0);
    ASSERT_EQ(RunProgram(test::HanzixPath(), {"NUVRA.DIC", "HANZIX.DIC"}, dir_.path()).status, 0);
    source_ = std::make_unique<ReloadableDictionaries>([this] {
      return OpenDictionaries(dir_ / "NUVRA.DIC", dir_ / "WORDIX.DIC", dir_ / "HANZIX.DIC");
    });
    environment_.dictionaries = source_.get();
    environment_.counters = &counters_;
    environment_.host = "testhost";
  }

  /// What a session answers to `command` (a line without its line end).
  std::string Ask(const std::string& command) {
    Session session(environment_, "1@testhost");
    session.Sent(session.output().size());
    session.Receive(command + "\r\n");
    std::string all;
    while (!session.output().empty()) {
      all += session.output();
      session.Sent(session.output().size());
      session.Resume();
    }
    return all;
  }

  test::ScratchDir dir_;
  std::unique_ptr<ReloadableDictionaries> source_;
  ServerCounters counters_;
  SessionEnvironment environment_;
};

/// A 152 answer listing `words` of `db`.
std::string Matches(const std::string& db, const std::vector<std::string>& words) {
  std::string out = "152 " + std::to_string(words.size()) +
                    (words.size() == 1 ? " match found\r\n" : " matches found\r\n");
  for (const std::string& word : words) out += db + " \"" + word + "\"\r\n";
  return out + ".\r\n250 ok\r\n";
}

TEST_F(PinyinMatchTest, ExactAndPrefixTakePinyinInZhEn) {
  struct Case {
    std::string command;
    std::string answer;
  };
  const std::string none = "552 No match\r\n";
  const Case cases[] = {
      // What GoldenDict asks as "dian nao" is typed.
      {"MATCH zh-en prefix \"dian nao\"", Matches("zh-en", {"电脑"})},
      {"MATCH zh-en prefix \"diàn nǎo\"", Matches("zh-en", {"电脑"})},
      {"MATCH zh-en prefix dian4nao3", Matches("zh-en", {"电脑"})},
      // The reading itself, then the readings that begin with it; 手电
      // (shou3 dian4) holds it further on and is no completion.
      {"MATCH zh-en prefix dian", Matches("zh-en", {"电", "电话", "电脑"})},
      {"MATCH zh-en exact dian", Matches("zh-en", {"电"})},
      {"MATCH zh-en exact diannao", Matches("zh-en", {"电脑"})},
      {"MATCH zh-en exact \"bei jing\"", Matches("zh-en", {"北京"})},
      {"MATCH zh-en exact dian3", none},
      {"MATCH zh-en prefix dian3", none},
      {"MATCH zh-en prefix xyzzy", none},
      // Every database, and the first that has it: en-zh knows no pinyin.
      {"MATCH * prefix \"dian nao\"", Matches("zh-en", {"电脑"})},
      {"MATCH ! exact beijing", Matches("en-zh", {"beijing"})},
      // Hanzi are matched as before.
      {"MATCH zh-en prefix 电", Matches("zh-en", {"电", "电话", "电脑"})},
      {"MATCH zh-en exact 电脑", Matches("zh-en", {"电脑"})},
  };
  for (const Case& c : cases) {
    const std::string answer = Ask(c.command);
    EXPECT_EQ(answer, c.answer) << c.command;
  }
}

/// The headwords of the 150 answer `answer`'s definitions, each once.
std::vector<std::string> DefinedHeadwords(const std::string& answer) {
  std::vector<std::string> words;
  size_t at = answer.find("\r\n151 ");
  if (at == std::string::npos) return words;
  at = answer.find("\r\n", at + 2) + 2;
  while (answer.compare(at, 3, ".\r\n") != 0) {
    const size_t end = answer.find("\r\n", at);
    const size_t space = answer.find(' ', at);
    // A long line goes on in lines of its own (folded), without a reading.
    if (answer.compare(space, 2, " [") == 0) {
      const std::string word = answer.substr(at, space - at);
      if (words.empty() || words.back() != word) words.push_back(word);
    }
    at = end + 2;
  }
  return words;
}

TEST_F(PinyinMatchTest, ExactMatchesAreTheHeadwordsDefineShows) {
  for (const std::string word :
       {"dian", "dian4", "\"dian nao\"", "diàn", "\"zhong guo\"", "chang"}) {
    const std::vector<std::string> defined = DefinedHeadwords(Ask("DEFINE zh-en " + word));
    ASSERT_FALSE(defined.empty()) << word;
    EXPECT_EQ(Ask("MATCH zh-en exact " + word), Matches("zh-en", defined)) << word;
    // A completion offers the word defined first.
    const std::string prefix = Ask("MATCH zh-en prefix " + word);
    EXPECT_NE(prefix.find("\r\nzh-en \"" + defined[0] + "\"\r\n"), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace dix::lookixd

#endif  // DIX_LOOKIX_PATH
