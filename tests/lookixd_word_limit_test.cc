// LOOKIXD serves a forward index of any word limit: the limit the
// frequency file records, or the one its start-up check finds by builds,
// and looks words up and suggests them with that limit. A damaged index of
// another limit is still refused.
#if defined(DIX_LOOKIXD_PATH) && defined(DIX_LOOKIX_PATH)

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/lookixd_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

using std::chrono::seconds;

const std::string kFixture = std::string(DIX_FIXTURES) + "/limit3/";

// The headword of each line of `answer` to a DEFINE, in order.
std::vector<std::string> Headwords(const std::string& answer) {
  std::vector<std::string> heads;
  for (size_t at = answer.find("\r\n151 "); at != std::string::npos;
       at = answer.find("\r\n151 ", at + 2)) {
    const size_t body = answer.find("\r\n", at + 2) + 2;
    heads.push_back(answer.substr(body, answer.find(' ', body) - body));
  }
  return heads;
}

std::string Ask(const ServerProcess& server, const std::string& command) {
  DictClient client(server.port());
  EXPECT_EQ(client.ReadLine().substr(0, 4), "220 ");
  client.Send(command + "\r\n");
  return client.ReadAnswer();
}

const std::string kTing = "\xE5\x90\xAC", kChuqu = "\xE5\x87\xBA\xE5\x8E\xBB";  // 听, 出去
const std::string kChangcheng = "\xE9\x95\xBF\xE5\x9F\x8E";                     // 长城

class LookixdWordLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "NUVRA.DIC", ReadFile(kFixture + "NUVRA.DIC"));
    WriteFile(dir_ / "words.txt", ReadFile(kFixture + "words.txt"));
    ASSERT_EQ(RunProgram(WordixPath(), {"NUVRA.DIC", "WORDIX.DIC", "3"}, dir_.path()).status, 0);
    ASSERT_EQ(RunProgram(HanzixPath(), {}, dir_.path()).status, 0);
  }
  void MakeFrequencies(const std::string& forward) {
    const ProgramResult made = RunProgram(
        DIX_LOOKIX_PATH, {"frequencies", "words.txt", "NUVRA.DIC", forward}, dir_.path());
    ASSERT_EQ(made.status, 0) << made.output;
  }
  // What a learner asks of a limit-3 set, and what only limit 3 answers.
  void ExpectLimitThreeAnswers(const ServerProcess& server) {
    const struct {
      const char* query;
      std::vector<std::string> heads;
    } kCases[] = {
        {"listen", {kTing}},                // "/to listen to/": three words
        {"\"great wall\"", {kChangcheng}},  // "/the Great Wall/"
        {"\"go out\"", {kChuqu}},           // stop words alone: "/to go out/"
    };
    for (const auto& c : kCases) {
      EXPECT_EQ(Headwords(Ask(server, std::string("DEFINE en-zh ") + c.query)), c.heads) << c.query;
    }
    // Suggestions come from the keywords of limit 3.
    EXPECT_NE(Ask(server, "MATCH en-zh lev listn").find("\r\nen-zh \"listen\"\r\n"),
              std::string::npos);
  }
  ScratchDir dir_;
};

TEST_F(LookixdWordLimitTest, ServesALimitThreeIndexFoundByTheCheck) {
  ServerProcess server(dir_.path(), {});
  ASSERT_TRUE(server.listening()) << server.first_line() << server.log();
  ExpectLimitThreeAnswers(server);
  EXPECT_EQ(server.log().find("WARNING"), std::string::npos) << server.log();
}

TEST_F(LookixdWordLimitTest, ServesALimitThreeIndexTheFrequencyFileNames) {
  MakeFrequencies("WORDIX.DIC");
  ServerProcess server(dir_.path(), {});
  ASSERT_TRUE(server.listening()) << server.first_line() << server.log();
  ExpectLimitThreeAnswers(server);
  EXPECT_EQ(server.log().find("WARNING"), std::string::npos) << server.log();
}

TEST_F(LookixdWordLimitTest, AFrequencyFileOfAnotherLimitYieldsToTheIndex) {
  MakeFrequencies("WORDIX.DIC");                                   // records limit 3
  ASSERT_EQ(RunProgram(WordixPath(), {}, dir_.path()).status, 0);  // limit 2
  ServerProcess server(dir_.path(), {});
  ASSERT_TRUE(server.listening()) << server.first_line() << server.log();
  EXPECT_TRUE(server.WaitForLog(
      "LOOKIXD: WARNING: FREQIX.DIC records word limit 3, but WORDIX.DIC was built with word "
      "limit 2; looking words up with 2\n",
      seconds(5)))
      << server.log();
  EXPECT_EQ(Headwords(Ask(server, "DEFINE en-zh listen")), std::vector<std::string>{});
  EXPECT_EQ(Headwords(Ask(server, "DEFINE en-zh \"go out\"")), std::vector<std::string>{});
}

TEST_F(LookixdWordLimitTest, RefusesADamagedLimitThreeIndex) {
  for (const bool with_frequencies : {false, true}) {
    SCOPED_TRACE(with_frequencies ? "with FREQIX.DIC" : "without");
    SetUp();
    if (with_frequencies) MakeFrequencies("WORDIX.DIC");
    // An item of a posting, just past the table of 40000 bytes.
    std::string index = ReadFile(dir_ / "WORDIX.DIC");
    ASSERT_GT(index.size(), 40009u);
    index[40009] = static_cast<char>(index[40009] ^ 1);
    WriteFile(dir_ / "WORDIX.DIC", index);
    ServerProcess server(dir_.path(), {});
    EXPECT_FALSE(server.listening());
    EXPECT_EQ(server.Wait(seconds(10)), 1);
    EXPECT_EQ(server.log().rfind("LOOKIXD: WORDIX.DIC: key ", 0), 0u) << server.log();
  }
}

}  // namespace
}  // namespace dix::test

#endif
