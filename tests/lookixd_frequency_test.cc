// LOOKIXD with a frequency file beside its dictionary: its answers rank by
// it; a damaged one is logged and the answers are those without it.
#if defined(DIX_LOOKIXD_PATH) && defined(DIX_LOOKIX_PATH)

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/lookixd_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

const std::string kFixture = std::string(DIX_FIXTURES) + "/frequency/";

// Each test starts with the dictionary, the word list and both indexes in its own scratch
// directory, but no frequency file until Make() builds one there.
class LookixdFrequencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "NUVRA.DIC", ReadFile(kFixture + "NUVRA.DIC"));
    WriteFile(dir_ / "words.txt", ReadFile(kFixture + "words.txt"));
    ASSERT_EQ(RunProgram(WordixPath(), {}, dir_.path()).status, 0);
    ASSERT_EQ(RunProgram(HanzixPath(), {}, dir_.path()).status, 0);
  }
  void Make() {
    ASSERT_EQ(RunProgram(DIX_LOOKIX_PATH, {"frequencies", "words.txt"}, dir_.path()).status, 0);
  }
  // The headword of the first entry DEFINE gives for `word` in en-zh.
  std::string FirstFor(const ServerProcess& server, const std::string& word) {
    DictClient client(server.port());
    // The greeting is taken off first, so that ReadAnswer() below starts at the reply to DEFINE.
    EXPECT_EQ(client.ReadLine().substr(0, 4), "220 ");
    client.Send("DEFINE en-zh " + word + "\r\n");
    const std::string answer = client.ReadAnswer();
    // The + 2 steps over the line end before "151 ", so the outer search stops at the end of the
    // 151 line itself; the first entry starts two bytes after it.
    const size_t body = answer.find("\r\n", answer.find("\r\n151 ") + 2);
    if (body == std::string::npos) return answer;
    // With body at 40 the entry starts at 42; a space at 45 gives a length of 45 - 40 - 2 = 3, the
    // three UTF-8 bytes of 房.
    return answer.substr(body + 2, answer.find(' ', body + 2) - body - 2);
  }
  ScratchDir dir_;
};

const std::string kFang = "\xE6\x88\xBF", kFangzi = "\xE6\x88\xBF\xE5\xAD\x90";  // 房, 房子

TEST_F(LookixdFrequencyTest, RanksByTheFileAndIgnoresADamagedOneWithAWarning) {
  {
    // Runs before Make(), so this is the order without frequencies that the damaged case must
    // return to.
    ServerProcess without(dir_.path(), {});
    ASSERT_TRUE(without.listening()) << without.first_line();
    EXPECT_EQ(FirstFor(without, "house"), kFang);
  }
  Make();
  {
    ServerProcess with(dir_.path(), {});
    ASSERT_TRUE(with.listening()) << with.first_line();
    EXPECT_EQ(FirstFor(with, "house"), kFangzi);
    EXPECT_EQ(with.log().find("WARNING"), std::string::npos) << with.log();
  }
  std::string f = ReadFile(dir_ / "FREQIX.DIC");
  // Flipping one bit always changes the byte and keeps the file's length, so the checksum is what
  // fails.
  f[f.size() - 2] ^= 0x40;
  WriteFile(dir_ / "FREQIX.DIC", f);
  ServerProcess damaged(dir_.path(), {});
  ASSERT_TRUE(damaged.listening()) << damaged.first_line();
  EXPECT_TRUE(damaged.WaitForLog(
      "LOOKIXD: WARNING: Frequency file FREQIX.DIC is damaged: its checksum does not match its "
      "records; ranking without it\n",
      std::chrono::seconds(5)))
      << damaged.log();
  EXPECT_EQ(FirstFor(damaged, "house"), kFang);
}

}  // namespace
}  // namespace dix::test

#endif
