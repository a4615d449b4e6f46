// LOOKIXD end to end: the built server on indexes built by the real WORDIX
// and HANZIX in a scratch directory, spoken to over loopback sockets.
#ifdef DIX_LOOKIXD_PATH

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "reader/text_conversion.h"
#include "tests/lookixd_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The fixture stays read-only here: tests work on copies named NUVRA.DIC in scratch directories.
// Its wording is spelled out in the expected answers below, so changing an entry means changing
// those answers too.
const std::string kFixture = std::string(DIX_FIXTURES) + "/lookixd.dic";

/// Builds both indexes of `dictionary` (a name in `dir`) with the real
/// builders.
void BuildIndexes(const std::string& dir, const std::string& dictionary) {
  // Both builders get bare file names and `dir` to run in, so all three files lie side by side.
  // The ASSERTs leave only this helper. Called from SetUp, a failure keeps the test body from
  // running, but a test that calls it directly carries on to its next line.
  ProgramResult forward = RunProgram(WordixPath(), {dictionary, "WORDIX.DIC"}, dir);
  ASSERT_EQ(forward.status, 0) << forward.output;
  ProgramResult reverse = RunProgram(HanzixPath(), {dictionary, "HANZIX.DIC"}, dir);
  ASSERT_EQ(reverse.status, 0) << reverse.output;
}

// Each test gets its own object of this class, and so a fresh directory with a newly built
// dictionary and index pair. That lets a test overwrite, cut or rebuild the files without touching
// another one. A test that changes NUVRA.DIC must call BuildIndexes again before it starts a
// server, unless the mismatch is what it is after.
class LookixdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "NUVRA.DIC", ReadFile(kFixture));
    BuildIndexes(dir_.path(), "NUVRA.DIC");
  }

  /// A server on the scratch directory's files, with `args` before them.
  std::unique_ptr<ServerProcess> Start(const std::vector<std::string>& args = {}) {
    // EXPECT and not ASSERT, because a gtest ASSERT cannot be used in a function that returns a
    // value. A server that failed to start is still returned, which is why the tests repeat the
    // check with ASSERT_TRUE before they connect.
    auto server = std::make_unique<ServerProcess>(dir_.path(), args);
    EXPECT_TRUE(server->listening()) << server->first_line();
    return server;
  }

  /// A connection whose banner has been read.
  std::unique_ptr<DictClient> Connect(const ServerProcess& server) {
    // The banner has to be taken off the stream here: ReadLine and ReadAnswer go by position, so a
    // banner left unread would be mistaken for the answer to the first command.
    auto client = std::make_unique<DictClient>(server.port());
    EXPECT_TRUE(client->connected());
    const std::string banner = client->ReadLine();
    EXPECT_EQ(banner.substr(0, 4), "220 ") << banner;
    return client;
  }

  // kNobody goes with the open-file limit test, which runs the server in this directory under user
  // id 65534.
  ScratchDir dir_{Reach::kNobody};
};

// Two dictionary entries share the headword, yet they make one definition: a single 151 header,
// both lines, then the lone dot. The tests compare this text byte for byte, and some also use its
// length or derive a changed answer from it, so it must remain exactly one complete answer.
const std::string kElectric =
    "150 1 definition retrieved\r\n"
    "151 \"电\" zh-en \"Chinese to English: the entries of the headword\"\r\n"
    "电 [diàn] electric; electricity\r\n"
    "电 [diàn] lightning\r\n.\r\n"
    "250 ok\r\n";

TEST_F(LookixdTest, BannerAndListeningLine) {
  auto server = Start();
  ASSERT_TRUE(server->listening());
  // The port comes from the server object and not from a constant, so the test asks only that the
  // printed address and the port in use agree.
  EXPECT_EQ(server->first_line(),
            "LOOKIXD: listening on 127.0.0.1:" + std::to_string(server->port()) + "\n");
  DictClient client(server->port());
  const std::string banner = client.ReadLine();
  // 220 text <capabilities> <msg-id>
  EXPECT_EQ(banner.substr(0, 4), "220 ");
  // The two checks together fix the shape of the end of the banner: the capability list is
  // followed directly by the opening bracket of the message id, and that id closes the line.
  EXPECT_NE(banner.find(" <mime> <"), std::string::npos) << banner;
  EXPECT_TRUE(EndsWith(banner, ">\r\n")) << banner;
  // The first client is still open at this point, so the two ids compared belong to connections
  // that live at the same time.
  DictClient second(server->port());
  EXPECT_NE(second.ReadLine(), banner) << "message ids are unique";
}

// A table of single commands with their complete answers. Comparing whole answers also pins the
// order of databases, entries and matches, which a search for parts would miss.
TEST_F(LookixdTest, RawProtocolCases) {
  auto server = Start();
  ASSERT_TRUE(server->listening());
  struct Case {
    const char* name;
    std::string command;
    std::string answer;
  };
  // 长城 is found through "Great Wall", so letter case does not count, and it is listed once
  // although its line holds the word twice.
  const std::string great =
      "150 1 definition retrieved\r\n"
      "151 \"great\" en-zh \"English to Chinese: the entries that hold the word\"\r\n"
      "伟大 [wěi dà] great; mighty\r\n"
      "大 [dà] big; large; great; old\r\n"
      "长城 [cháng chéng] Great Wall; the Great Wall of China\r\n.\r\n"
      "250 ok\r\n";
  // Error codes tell near cases apart. A well-formed character outside GB2312 is merely a word not
  // held (552), while bytes that are not UTF-8 are a bad line (501). An unknown database or
  // strategy gets 550 or 551, but a known strategy that the named database does not offer gets
  // 503. In the SHOW INFO case the header line starts with one dot and is sent with two, since a
  // line of one dot ends the text.
  const Case cases[] = {
      {"define zh-en", "DEFINE zh-en 电\r\n", kElectric},
      {"define en-zh", "DEFINE en-zh great\r\n", great},
      {"define quoted", "define \"zh-en\" '电'\r\n", kElectric},
      {"define in every database", "DEFINE * 电脑\r\n",
       "150 1 definition retrieved\r\n"
       "151 \"电脑\" zh-en \"Chinese to English: the entries of the headword\"\r\n"
       "电脑 [diàn nǎo] computer; PC\r\n.\r\n250 ok\r\n"},
      {"define first database that has it", "DEFINE ! computer\r\n",
       "150 1 definition retrieved\r\n"
       "151 \"computer\" en-zh \"English to Chinese: the entries that hold the word\"\r\n"
       "电脑 [diàn nǎo] computer; PC\r\n.\r\n250 ok\r\n"},
      {"two English words", "DEFINE en-zh \"great wall\"\r\n",
       "150 1 definition retrieved\r\n"
       "151 \"great wall\" en-zh \"English to Chinese: the entries that hold the word\"\r\n"
       "长城 [cháng chéng] Great Wall; the Great Wall of China\r\n.\r\n250 ok\r\n"},
      {"no match", "DEFINE en-zh dog\r\n", "552 No match\r\n"},
      {"no match for a word of no GB2312 form", "DEFINE zh-en \xf0\x9f\x90\x95\r\n",
       "552 No match\r\n"},
      {"match prefix", "MATCH zh-en prefix 电\r\n",
       "152 3 matches found\r\nzh-en \"电\"\r\nzh-en \"电话\"\r\nzh-en \"电脑\"\r\n.\r\n250 "
       "ok\r\n"},
      {"match substring", "MATCH zh-en substring 电\r\n",
       "152 4 matches found\r\nzh-en \"电\"\r\nzh-en \"电话\"\r\nzh-en \"电脑\"\r\n"
       "zh-en \"手电\"\r\n.\r\n250 ok\r\n"},
      {"match default strategy everywhere", "MATCH * . great\r\n",
       "152 1 match found\r\nen-zh \"great\"\r\n.\r\n250 ok\r\n"},
      {"match exact Chinese", "MATCH ! exact 大\r\n",
       "152 1 match found\r\nzh-en \"大\"\r\n.\r\n250 ok\r\n"},
      {"English words that begin with the word", "MATCH en-zh prefix ele\r\n",
       "152 2 matches found\r\nen-zh \"electric\"\r\nen-zh \"electricity\"\r\n.\r\n250 ok\r\n"},
      {"near spellings", "MATCH en-zh lev compter\r\n",
       "152 1 match found\r\nen-zh \"computer\"\r\n.\r\n250 ok\r\n"},
      {"near spellings after the word itself", "MATCH en-zh lev phone\r\n",
       "152 1 match found\r\nen-zh \"phone\"\r\n.\r\n250 ok\r\n"},
      {"the default strategy suggests near spellings", "MATCH * . compter\r\n",
       "152 1 match found\r\nen-zh \"computer\"\r\n.\r\n250 ok\r\n"},
      {"headwords by pinyin, each once", "MATCH zh-en pinyin dian\r\n",
       "152 1 match found\r\nzh-en \"电\"\r\n.\r\n250 ok\r\n"},
      {"pinyin with tone numbers", "MATCH zh-en pinyin \"dian4 nao3\"\r\n",
       "152 1 match found\r\nzh-en \"电脑\"\r\n.\r\n250 ok\r\n"},
      {"pinyin of another tone", "MATCH zh-en pinyin dian3\r\n", "552 No match\r\n"},
      {"the default strategy takes pinyin in zh-en", "MATCH zh-en . beijing\r\n",
       "152 1 match found\r\nzh-en \"北京\"\r\n.\r\n250 ok\r\n"},
      {"define by pinyin in tone marks", "DEFINE zh-en \"diàn nǎo\"\r\n",
       "150 1 definition retrieved\r\n"
       "151 \"diàn nǎo\" zh-en \"Chinese to English: the entries of the headword\"\r\n"
       "电脑 [diàn nǎo] computer; PC\r\n.\r\n250 ok\r\n"},
      {"define by pinyin without spaces in every database", "DEFINE * diannao\r\n",
       "150 1 definition retrieved\r\n"
       "151 \"diannao\" zh-en \"Chinese to English: the entries of the headword\"\r\n"
       "电脑 [diàn nǎo] computer; PC\r\n.\r\n250 ok\r\n"},
      {"pinyin is not an en-zh strategy", "MATCH en-zh pinyin dian\r\n",
       "503 Command parameter not implemented: en-zh does not answer pinyin\r\n"},
      {"lev is not a zh-en strategy", "MATCH zh-en lev 电\r\n",
       "503 Command parameter not implemented: zh-en does not answer lev\r\n"},
      {"invalid database", "DEFINE fr-en chat\r\n",
       "550 Invalid database, use \"SHOW DB\" for list\r\n"},
      {"invalid strategy", "MATCH zh-en soundex 电\r\n",
       "551 Invalid strategy, use \"SHOW STRAT\" for a list\r\n"},
      {"show databases", "SHOW DB\r\n",
       "110 2 databases present\r\n"
       "en-zh \"English to Chinese: the entries that hold the word\"\r\n"
       "zh-en \"Chinese to English: the entries of the headword\"\r\n.\r\n250 ok\r\n"},
      {"show strategies", "SHOW STRATEGIES\r\n",
       "111 5 strategies available\r\n"
       "exact \"Match the word exactly (en-zh, zh-en)\"\r\n"
       "prefix \"Match words that begin with the word (en-zh, zh-en)\"\r\n"
       "substring \"Match headwords that contain the word (zh-en)\"\r\n"
       "lev \"Match words one letter away: one left out, added or changed, or two swapped "
       "(en-zh)\"\r\n"
       "pinyin \"Match headwords by their pinyin, with tone numbers, tone marks or none "
       "(zh-en)\"\r\n.\r\n250 ok\r\n"},
      {"show info, a line that begins with a dot", "SHOW INFO zh-en\r\n",
       "112 database information follows\r\n"
       "zh-en: Chinese to English: the entries of the headword\r\n"
       ".. LOOKIXD test dictionary: a header line that begins with a dot\r\n"
       "License: free to use, written for these tests\r\n"
       "12 entries\r\n.\r\n250 ok\r\n"},
      {"client", "CLIENT raw test\r\n", "250 ok\r\n"},
      {"auth", "AUTH user key\r\n", "502 Command not implemented\r\n"},
      {"saslauth", "SASLAUTH PLAIN\r\n", "502 Command not implemented\r\n"},
      {"unknown command", "LIST /etc\r\n", "500 Syntax error, command not recognized\r\n"},
      {"illegal parameters", "DEFINE zh-en\r\n", "501 Syntax error, illegal parameters\r\n"},
      {"not UTF-8", "DEFINE zh-en \xb5\xe7\r\n", "501 Syntax error, the line is not UTF-8\r\n"},
  };
  // All cases share one connection on purpose. An answer with a line too many or too few would
  // leave the stream out of step and make the cases after it fail as well, so look at the first
  // failure.
  auto client = Connect(*server);
  for (const Case& c : cases) {
    client->Send(c.command);
    EXPECT_EQ(client->ReadAnswer(), c.answer) << c.name;
  }
  // The connection is still in order after every error above.
  client->Send("QUIT\r\n");
  EXPECT_EQ(client->ReadLine(), "221 Closing Connection\r\n");
  EXPECT_TRUE(client->ClosedWithin(seconds(10)));
}

TEST_F(LookixdTest, MatchAnswersTheHeadwordTheLookupCompared) {
  // A stray lead byte before a space: the lookup takes the two as a pair
  // and the headword goes on to the next hanzi, so the answer must too.
  WriteFile(dir_ / "NUVRA.DIC", "h\nh\n\xB0\xA1\xB0 \xB0\xA2 [a1] /ah/\n");
  // SetUp's indexes describe the fixture, so they are built anew for this dictionary of two header
  // lines and one entry. Its headword bytes pair up as B0 A1, then B0 with the space, then B0 A2.
  // Ending the headword at the space would lose the last character.
  BuildIndexes(dir_.path(), "NUVRA.DIC");
  auto server = Start();
  ASSERT_TRUE(server->listening());
  auto client = Connect(*server);
  client->Send("MATCH zh-en prefix \xE5\x95\x8A\r\n");  // U+554A, B0 A1
  const std::string answer = client->ReadAnswer();
  // `rfind(text, 0) == 0` is a test for "starts with". The answer is checked only at its start and
  // at its end, up to the closing quote, so how the stray pair in the middle is shown stays open.
  EXPECT_EQ(answer.rfind("152 1 match found\r\nzh-en \"\xE5\x95\x8A", 0), 0u) << answer;
  EXPECT_NE(answer.find("\xE9\x98\xBF\"\r\n.\r\n250 ok\r\n"), std::string::npos)  // U+963F, B0 A2
      << answer;
}

// 400 commands and a QUIT go out in one piece before anything is read. Hits and misses alternate,
// so two answers that changed places would show, and reading to the end also proves that nothing
// follows the 221.
TEST_F(LookixdTest, PipelinedCommandsAreAnsweredInOrder) {
  auto server = Start();
  ASSERT_TRUE(server->listening());
  auto client = Connect(*server);
  std::string commands;
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    commands += "DEFINE zh-en 电\r\nDEFINE en-zh dog\r\n";
    expected += kElectric + "552 No match\r\n";
  }
  client->Send(commands + "QUIT\r\n");
  EXPECT_EQ(client->ReadToEnd(), expected + "221 Closing Connection\r\n");
}

// The entry for 长 has numbered senses up to 79, too long for one protocol line. The test wants the
// first and last sense present, a fold that continues after two spaces, and no line over the
// limit.
TEST_F(LookixdTest, LongDictionaryLinesAreFolded) {
  auto server = Start();
  ASSERT_TRUE(server->listening());
  auto client = Connect(*server);
  client->Send("DEFINE zh-en 长\r\n");
  const std::string answer = client->ReadAnswer();
  EXPECT_NE(answer.find("长 [cháng] long; length number 0; "), std::string::npos);
  EXPECT_NE(answer.find("\r\n  length number"), std::string::npos) << answer;
  EXPECT_NE(answer.find("; length number 79\r\n.\r\n250 ok\r\n"), std::string::npos);
  // `end` is assigned in the loop condition before it is used. The length includes the CR and LF:
  // "150 1 definition retrieved" has 26 bytes and counts as 28. DICT allows 1024 bytes for a line
  // with its ending.
  for (size_t at = 0, end; (end = answer.find("\r\n", at)) != std::string::npos; at = end + 2) {
    EXPECT_LE(end + 2 - at, 1024u);
  }
}

TEST_F(LookixdTest, OverlongLineGets500AndTheConnectionCloses) {
  auto server = Start();
  ASSERT_TRUE(server->listening());
  auto client = Connect(*server);
  // The line comes to 13 + 5000 + 2 = 5015 bytes. ReadToEnd returns at the close, so the
  // comparison below checks both the single 500 line and the end of the connection.
  client->Send("DEFINE zh-en " + std::string(5000, 'x') + "\r\n");
  EXPECT_EQ(client->ReadToEnd(), "500 Syntax error, line too long\r\n");
  // The server serves on.
  auto next = Connect(*server);
  next->Send("DEFINE zh-en 电\r\n");
  EXPECT_EQ(next->ReadAnswer(), kElectric);
}

TEST_F(LookixdTest, ClientThatSendsNothingIsClosedAfterTheIdleTimeout) {
  // The shortest whole-second timeout keeps the test quick. The busy client asks every 400 ms,
  // well inside it, and keeps that up for about 2.4 s, longer than the timeout, so it survives
  // only if each command starts the wait again.
  auto server = Start({"--idle-timeout", "1"});
  ASSERT_TRUE(server->listening());
  auto idle = Connect(*server);
  auto busy = Connect(*server);
  // A client that keeps asking is not idle.
  for (int i = 0; i < 6; ++i) {
    std::this_thread::sleep_for(milliseconds(400));
    busy->Send("DEFINE zh-en 电\r\n");
    EXPECT_EQ(busy->ReadAnswer(), kElectric);
  }
  // The idle client has been silent for over two seconds by now; the five seconds are slack for a
  // slow machine. The empty read after it shows that the server closes without a parting message.
  EXPECT_TRUE(idle->ClosedWithin(seconds(5)));
  EXPECT_EQ(idle->ReadToEnd(seconds(1)), "");
}

// A client that sends without reading must neither hold up the others nor keep its connection for
// good. The sending needs its own thread because Send blocks once the server stops taking input.
TEST_F(LookixdTest, ClientThatNeverReadsIsClosedAndOthersAreServed) {
  auto server = Start({"--idle-timeout", "2"});
  ASSERT_TRUE(server->listening());
  auto greedy = std::make_unique<DictClient>(server->port(), 4096);
  std::string commands;
  // One block is 1000 commands of 14 bytes, and up to 200 blocks are sent: 2.8 MB of commands,
  // with far more bytes of answers, which is meant to outgrow the socket buffers on both sides.
  for (int i = 0; i < 1000; ++i) commands += "DEFINE * 电\r\n";
  std::atomic<bool> sending{true};
  std::thread sender([&] {
    // The server stops reading, so this blocks once the buffers are full;
    // the close ends it.
    for (int i = 0; i < 200 && sending; ++i) greedy->Send(commands);
  });
  // The pause gives the sender time to fill the buffers, so that the second client arrives while
  // the first is stuck. From the start of the thread to the join only EXPECT is used: an ASSERT
  // would return from the test and destroy a joinable std::thread, which ends the whole program.
  std::this_thread::sleep_for(milliseconds(300));
  auto other = Connect(*server);
  other->Send("DEFINE zh-en 电\r\n");
  EXPECT_EQ(other->ReadAnswer(), kElectric);
  EXPECT_TRUE(server->WaitForLog("did not read its answers", seconds(60))) << server->log();
  // The flag is cleared before the join so that the loop stops after the Send it is in. `greedy`
  // and `commands` are captured by reference and must outlive the thread, which the join here
  // ensures.
  sending = false;
  sender.join();
}

// Two open connections fill the limit, and the third gets 420 in place of a banner and is closed.
// `second` stays open throughout, so the place that frees up later can only be the one `first`
// gave back.
TEST_F(LookixdTest, ClientsBeyondTheLimitGet420) {
  auto server = Start({"--max-clients", "2"});
  ASSERT_TRUE(server->listening());
  auto first = Connect(*server);
  auto second = Connect(*server);
  DictClient third(server->port());
  EXPECT_EQ(third.ReadToEnd(), "420 Server temporarily unavailable\r\n");
  EXPECT_TRUE(server->WaitForLog("refused a client from 127.0.0.1: 2 clients already", seconds(5)));
  first->Send("QUIT\r\n");
  EXPECT_TRUE(first->ClosedWithin(seconds(5)));
  // Once one has gone, the next one is served (after the server counted it out).
  std::string banner;
  // The client may see its connection close slightly before the server lowers its count, so a
  // refusal is tried again: up to 50 times with 50 ms between, about 2.5 s. A refused attempt
  // reads the 420 line, which keeps the loop going.
  for (int attempt = 0; attempt < 50 && banner.substr(0, 4) != "220 "; ++attempt) {
    std::this_thread::sleep_for(milliseconds(50));
    DictClient fourth(server->port());
    banner = fourth.ReadLine();
  }
  EXPECT_EQ(banner.substr(0, 4), "220 ");
}

// The signal follows directly on 3000 commands, so how many get answered is a matter of timing and
// is not checked. What counts is that no answer is cut off and that each client is told about the
// shutdown.
TEST_F(LookixdTest, TermStopsAfterTheAnswersInFlight) {
  auto server = Start();
  ASSERT_TRUE(server->listening());
  auto idle = Connect(*server);
  auto busy = Connect(*server);
  std::string commands;
  for (int i = 0; i < 3000; ++i) commands += "DEFINE zh-en 电\r\n";
  busy->Send(commands);
  server->Signal(SIGTERM);
  // Whatever was answered is whole, then 421 ends the connection.
  const std::string all = busy->ReadToEnd();
  const std::string shutdown = "421 Server shutting down at operator request\r\n";
  // This must be an ASSERT: the next line subtracts the length of the shutdown line from that of
  // the whole text, and with a shorter text the unsigned result would wrap round.
  ASSERT_TRUE(EndsWith(all, shutdown)) << all.substr(all.size() > 200 ? all.size() - 200 : 0);
  const std::string answers = all.substr(0, all.size() - shutdown.size());
  // A length divisible by the answer's length does not yet prove whole answers, so the next check
  // counts them too: the count times the length must give every byte received. No answers at all
  // would also pass.
  EXPECT_EQ(answers.size() % kElectric.size(), 0u);
  EXPECT_EQ(Count(answers, kElectric) * kElectric.size(), answers.size());
  EXPECT_EQ(idle->ReadToEnd(), shutdown);
  EXPECT_EQ(server->Wait(seconds(15)), 0) << server->log();
  EXPECT_NE(server->log().find("LOOKIXD: stopped"), std::string::npos);
  // Once the process has ended nothing listens on the port, so even the connection itself must
  // fail.
  DictClient late(server->port());
  EXPECT_FALSE(late.connected());
}

// Status 0 means that the server handled the interrupt and left by itself; a process killed by the
// signal would have no exit status of its own.
TEST_F(LookixdTest, IntStopsTheServerWithStatusZero) {
  auto server = Start();
  ASSERT_TRUE(server->listening());
  server->Signal(SIGINT);
  EXPECT_EQ(server->Wait(seconds(15)), 0) << server->log();
}

TEST_F(LookixdTest, RefusesToStartOnMissingOrDamagedFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  // The cut keeps the 40000 bytes of the forward index's table and drops the postings after it, so
  // the file opens and can be read but its contents are incomplete.
  WriteFile(dir_ / "short.DIC", ReadFile(dir_ / "WORDIX.DIC").substr(0, 40000));
  // A server whose port another cannot have.
  const auto busy = Start();
  // The positional arguments are the dictionary, the forward index and the reverse index, and "-"
  // stands for an index left out. Messages are searched for as parts of the log, so several stop
  // just before wording that may vary.
  const Case cases[] = {
      {"missing dictionary", {"nothing.DIC"}, "LOOKIXD: Can't open file nothing.DIC for reading\n"},
      {"missing index",
       {"NUVRA.DIC", "nothing.DIC"},
       "LOOKIXD: Can't open file nothing.DIC for reading\n"},
      {"missing dictionary, no index",
       {"nothing.DIC", "-", "-"},
       "LOOKIXD: Can't open file nothing.DIC for reading\n"},
      {"damaged index", {"NUVRA.DIC", "short.DIC"}, "LOOKIXD: Index short.DIC is damaged: "},
      {"indexes swapped",
       {"NUVRA.DIC", "HANZIX.DIC", "WORDIX.DIC"},
       "LOOKIXD: Index HANZIX.DIC is a reverse index, not a forward one\n"},
      {"bad option", {"--max-clients", "0"}, "LOOKIXD: --max-clients must be a number"},
      {"bad cache", {"--cache", "-1"}, "LOOKIXD: --cache must be a number"},
      {"bad listen", {"--listen", "nowhere"}, "LOOKIXD: --listen needs HOST:PORT"},
      {"bad http", {"--http", "127.0.0.1"}, "LOOKIXD: --http needs HOST:PORT, not 127.0.0.1"},
      {"http port taken",
       {"--http", "127.0.0.1:" + std::to_string(busy->port())},
       "LOOKIXD: Can't listen on 127.0.0.1:" + std::to_string(busy->port())},
      {"empty origin", {"--cors-origin="}, "LOOKIXD: Option --cors-origin needs a value"},
  };
  for (const Case& c : cases) {
    // Built directly and not through Start, which would report a server that does not listen as a
    // failure. A refusal needs all three signs: no listening, exit status 1 and the message.
    ServerProcess server(dir_.path(), c.args);
    EXPECT_FALSE(server.listening()) << c.name;
    EXPECT_EQ(server.Wait(seconds(10)), 1) << c.name;
    EXPECT_NE(server.log().find(c.message), std::string::npos) << c.name << ": " << server.log();
  }
}

/// A set of files that must not be served, made from the good one in `dir`
/// by replacing files (as an administrator's copy would).
struct DamagedSet {
  const char* name;
  std::function<void(const ScratchDir& dir)> damage;
  std::string message;  ///< what the refusal says, after "LOOKIXD: "
};

// The rename puts a new file under the old name. A server that has the old file open keeps the old
// contents, so a damaged set can come to it only through a reload. The temporary name lies in the
// same directory, because a rename does not work across file systems.
void ReplaceWith(const std::string& path, const std::string& bytes) {
  WriteFile(path + ".new", bytes);
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

void FlipByte(const std::string& path, size_t at) {
  std::string bytes = ReadFile(path);
  ASSERT_LT(at, bytes.size());
  // Only the lowest bit changes, for example 0x64 to 0x65, and the file keeps its length. A check
  // of sizes alone would not notice it.
  bytes[at] = static_cast<char>(bytes[at] ^ 1);
  ReplaceWith(path, bytes);
}

// The start test and the reload test share these sets. Each `damage` runs after the indexes were
// built, so they still describe the good dictionary. That is why an emptied or halved dictionary
// is reported through a key of WORDIX.DIC: the index is what no longer fits.
std::vector<DamagedSet> DamagedSets() {
  return {
      {"empty dictionary", [](const ScratchDir& dir) { ReplaceWith(dir / "NUVRA.DIC", ""); },
       "WORDIX.DIC: key "},
      {"truncated dictionary",
       [](const ScratchDir& dir) {
         const std::string text = ReadFile(dir / "NUVRA.DIC");
         ReplaceWith(dir / "NUVRA.DIC", text.substr(0, text.size() / 2));
       },
       "WORDIX.DIC: key "},
      {"UTF-8 dictionary",
       [](const ScratchDir& dir) {
         // The line structure survives this conversion but the encoding does not. The message
         // names the dictionary and not an index key, so the encoding has to be judged before the
         // keys are.
         ReplaceWith(dir / "NUVRA.DIC", reader::Gb2312ToUtf8(ReadFile(dir / "NUVRA.DIC")));
       },
       "NUVRA.DIC: the dictionary does not look like GB2312"},
      // In the postings, just past the forward index's table of 40000 bytes.
      {"flipped forward posting",
       [](const ScratchDir& dir) { FlipByte(dir / "WORDIX.DIC", 40009); }, "WORDIX.DIC: key "},
      {"flipped reverse index byte",
       [](const ScratchDir& dir) { FlipByte(dir / "HANZIX.DIC", 47000); }, "HANZIX.DIC: slot "},
      // Indexes of a dictionary of the same size that says "electrix".
      {"indexes of another dictionary",
       [](const ScratchDir& dir) {
         const std::string good = ReadFile(dir / "NUVRA.DIC");
         std::string other = good;
         const size_t at = other.find("/electric/");
         ASSERT_NE(at, std::string::npos);
         // In "/electric/" the slash is at offset 0 and the letters at 1 to 8, so `at + 8` is the
         // final c. Replacing one letter keeps every line at its offset, which leaves the words
         // themselves as the only difference to find.
         other[at + 8] = 'x';
         ReplaceWith(dir / "NUVRA.DIC", other);
         BuildIndexes(dir.path(), "NUVRA.DIC");
         // The good text goes back only after the indexes of the altered one are built. Each file
         // is then sound by itself and only the combination is wrong.
         ReplaceWith(dir / "NUVRA.DIC", good);
       },
       "WORDIX.DIC: key "},
  };
}

/// A scratch directory with the fixture's good set.
std::unique_ptr<ScratchDir> GoodSet() {
  // Each damaged set needs a directory of its own, since the damage stays in the files. The shared
  // directory of the test class would carry one case over into the next.
  auto dir = std::make_unique<ScratchDir>();
  WriteFile(*dir / "NUVRA.DIC", ReadFile(kFixture));
  BuildIndexes(dir->path(), "NUVRA.DIC");
  return dir;
}

TEST_F(LookixdTest, RefusesADamagedSetAtStart) {
  for (const DamagedSet& c : DamagedSets()) {
    auto dir = GoodSet();
    c.damage(*dir);
    ServerProcess server(dir->path(), {});
    EXPECT_FALSE(server.listening()) << c.name;
    EXPECT_EQ(server.Wait(seconds(10)), 1) << c.name;
    // The refusal has to be the very first thing in the log, so nothing may be logged ahead of it.
    EXPECT_EQ(server.log().rfind("LOOKIXD: " + c.message, 0), 0u) << c.name << ": " << server.log();
  }
}

TEST_F(LookixdTest, KeepsServingTheOldSetWhenTheReloadedOneIsDamaged) {
  for (const DamagedSet& c : DamagedSets()) {
    auto dir = GoodSet();
    // The server has to be up on the good files before the damage is done, otherwise this would
    // test the start again. It is declared after `dir`, so it is stopped before the directory goes
    // away.
    ServerProcess server(dir->path(), {});
    ASSERT_TRUE(server.listening()) << c.name;
    c.damage(*dir);
    server.Signal(SIGHUP);
    EXPECT_TRUE(server.WaitForLog(
        "LOOKIXD: reload failed, still serving the old files: " + c.message, seconds(10)))
        << c.name << ": " << server.log();
    DictClient client(server.port());
    client.ReadLine();
    client.Send("DEFINE zh-en 电\r\n");
    // The failed reload must leave a set that can still answer, not just a process that still
    // runs.
    EXPECT_EQ(client.ReadAnswer(), kElectric) << c.name;
  }
}

TEST_F(LookixdTest, DamageOnDiskWhileServingLeavesTheCheckedSetServed) {
  // The entries past 100 KB of comment lines, where no read of the start
  // (the header, the facts) has been.
  const std::string fixture = ReadFile(kFixture);
  // The offset just past the second line feed, where the two header lines end. The comment lines
  // go in there so that the header stays at the top.
  const size_t body = fixture.find('\n', fixture.find('\n') + 1) + 1;
  std::string text = fixture.substr(0, body);
  // Each line has 48 bytes, so this adds 96 000 bytes ahead of the entries. The cut to 50 000
  // bytes below therefore removes every entry from the file, and a correct answer can come only
  // from what the server already holds.
  for (int i = 0; i < 2000; ++i) text += "# a comment line to move the entries further on\n";
  text += fixture.substr(body);
  WriteFile(dir_ / "NUVRA.DIC", text);
  BuildIndexes(dir_.path(), "NUVRA.DIC");
  auto server = Start();
  ASSERT_TRUE(server->listening());
  // Cut in place, under the open server: it answers from the bytes it
  // checked, not from what the file holds now.
  ASSERT_EQ(truncate((dir_ / "NUVRA.DIC").c_str(), 50000), 0);
  auto client = Connect(*server);
  std::string commands;
  for (int i = 0; i < 300; ++i) commands += "DEFINE zh-en 电\r\n";
  client->Send(commands + "QUIT\r\n");
  const std::string answers = client->ReadToEnd();
  EXPECT_EQ(Count(answers, kElectric), 300) << answers.substr(0, 300);
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(seconds(15)), 0);
  // A lookup that failed would be logged, so this catches trouble that the count of answers alone
  // might not explain.
  EXPECT_EQ(Count(server->log(), "LOOKIXD: query failed: "), 0) << server->log();
}

TEST_F(LookixdTest, ServesOneDatabaseOrNone) {
  {
    // Without a forward index en-zh does not exist at all: naming it gives 550, `*` covers zh-en
    // alone, and lev drops out of the strategies because only en-zh offered it. The remaining
    // strategies name just zh-en in their brackets.
    auto server = Start({"NUVRA.DIC", "-", "HANZIX.DIC"});
    ASSERT_TRUE(server->listening());
    auto client = Connect(*server);
    client->Send("DEFINE en-zh great\r\nDEFINE * 电\r\nSHOW STRAT\r\n");
    EXPECT_EQ(client->ReadAnswer(), "550 Invalid database, use \"SHOW DB\" for list\r\n");
    EXPECT_EQ(client->ReadAnswer(), kElectric);
    EXPECT_EQ(client->ReadAnswer(),
              "111 4 strategies available\r\n"
              "exact \"Match the word exactly (zh-en)\"\r\n"
              "prefix \"Match words that begin with the word (zh-en)\"\r\n"
              "substring \"Match headwords that contain the word (zh-en)\"\r\n"
              "pinyin \"Match headwords by their pinyin, with tone numbers, tone marks or none "
              "(zh-en)\"\r\n.\r\n250 ok\r\n");
  }
  // With both indexes left out the server still starts and listens. The SHOW commands then answer
  // with codes of their own, 554 and 555, and not with empty lists.
  auto server = Start({"NUVRA.DIC", "-", "-"});
  ASSERT_TRUE(server->listening());
  auto client = Connect(*server);
  client->Send("SHOW DB\r\nSHOW STRAT\r\n");
  EXPECT_EQ(client->ReadAnswer(), "554 No databases present\r\n");
  EXPECT_EQ(client->ReadAnswer(), "555 No strategies available\r\n");
}

TEST_F(LookixdTest, SaysWhenItCannotRaiseTheOpenFileLimit) {
  // Changing to another user id takes root. The second check covers a scratch directory that the
  // other user could not enter, where the server would fail for a reason that has nothing to do
  // with the limit.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the server as nobody";
  if (!NobodyCanReach(dir_.path())) GTEST_SKIP() << NobodySkipReason(dir_.path());
  // As nobody the hard limit cannot be raised: the server says so and takes
  // the clients that fit.
  const std::string program = CopyForNobody(DIX_LOOKIXD_PATH, dir_.path());
  ServerProcess server(
      dir_.path(), {"--max-clients", "1000"},
      [] {
        // Soft and hard limit are both set to 200, and raising a hard limit takes a privilege that
        // the next step gives up. The group has to change before the user, because after setuid
        // the right to change it is gone. A failure leaves with _exit, so that the server never
        // runs with root's rights.
        rlimit limit{200, 200};
        setrlimit(RLIMIT_NOFILE, &limit);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
      },
      program);
  ASSERT_TRUE(server.listening()) << server.first_line();
  // The figures hang together: 1000 clients plus 64 other files make the 1064 asked for, and 200 -
  // 64 leaves room for 136.
  EXPECT_TRUE(server.WaitForLog(
      "LOOKIXD: Can't raise the open-file limit to 1064 (it stays 200): at most 136 clients",
      seconds(5)))
      << server.log();
}

TEST_F(LookixdTest, RefusesToServeWhenTheCLibraryCannotConvertGb2312) {
  // Without iconv's GB2312 no query could be looked up nor any line shown
  // in UTF-8: a server that started would answer "no match" to every word
  // it holds.
  ServerProcess server(dir_.path(), {"--http", "127.0.0.1:0"}, [] {
    // Set in the hook, so the replacement library reaches the server process and not the test
    // program, whose own conversions must go on working.
    setenv("LD_PRELOAD", DIX_NO_GB2312, 1);
    // A sanitizer's runtime wants to be the first library; the stand-in
    // takes nothing from it.
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
  });
  EXPECT_FALSE(server.listening()) << server.first_line();
  EXPECT_EQ(server.Wait(seconds(10)), 1);
  // The whole log is compared, so the server must give up before it reports any listening address,
  // the HTTP one included.
  EXPECT_EQ(server.log(),
            "LOOKIXD: The C library cannot convert the dictionary's GB2312 to UTF-8 (iconv)\n");
}

/// Writes `text` to `path` by a new file renamed over it, as a rebuild does.
void ReplaceFile(const std::string& path, const std::string& text) {
  WriteFile(path + ".new", text);
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

TEST_F(LookixdTest, ReloadUnderTrafficGivesOldOrNewAnswersOnly) {
  auto server = Start();
  ASSERT_TRUE(server->listening());
  // The new dictionary changes the senses and moves every line.
  const std::string old_text = ReadFile(dir_ / "NUVRA.DIC");
  std::string new_text = old_text;
  const std::string from = "/electric/electricity/";
  const std::string to = "/electric power/electrical energy/";
  // Senses are joined with "; " in answers but separated by slashes in the file, so the same
  // change is made twice, once in each form.
  new_text.replace(new_text.find(from), from.size(), to);
  // Inserted after the two header lines, the 8 bytes of "# moved\n" shift every entry. An old
  // index used with the new dictionary, or the reverse, would read from the wrong place and give
  // an answer that is neither old nor new.
  new_text.insert(new_text.find('\n', new_text.find('\n') + 1) + 1, "# moved\n");
  const std::string old_answer = kElectric;
  std::string new_answer = kElectric;
  const std::string shown = "electric; electricity";
  new_answer.replace(new_answer.find(shown), shown.size(), "electric power; electrical energy");

  std::atomic<bool> running{true};
  std::atomic<int> old_seen{0};
  std::atomic<int> new_seen{0};
  // The threads only count and the checks follow after the join. Anything but the two exact
  // answers counts as wrong, including a mixed, cut or empty one.
  std::atomic<int> wrong{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < 4; ++i) {
    clients.emplace_back([&] {
      DictClient client(server->port());
      client.ReadLine();
      // Until the reload is seen, paced so that a fast server does not run
      // out of queries before it: bounded, 20 000 queries (20 s) at most.
      for (int n = 0; n < 20000 && running; ++n) {
        if (n > 0) std::this_thread::sleep_for(milliseconds(1));
        client.Send("DEFINE zh-en 电\r\n");
        const std::string answer = client.ReadAnswer();
        if (answer == old_answer) {
          ++old_seen;
        } else if (answer == new_answer) {
          ++new_seen;
        } else {
          ++wrong;
        }
      }
    });
  }
  // Time for the clients to collect answers from the old files, without which `old_seen` could
  // stay zero. The dictionary and both indexes are then put in place before the signal, so that
  // the reload finds a matching set.
  std::this_thread::sleep_for(milliseconds(200));
  ReplaceFile(dir_ / "NUVRA.DIC", new_text);
  BuildIndexes(dir_.path(), "NUVRA.DIC");
  server->Signal(SIGHUP);
  EXPECT_TRUE(server->WaitForLog("LOOKIXD: reloaded the dictionary files", seconds(10)));
  // The log line only says that the reload is done. The clients need a little longer to ask again
  // and see the new answers before they are told to stop.
  std::this_thread::sleep_for(milliseconds(300));
  running = false;
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0);

  // A damaged index after the next rebuild: the reload fails and the files
  // that were open stay in use.
  ReplaceFile(dir_ / "HANZIX.DIC", ReadFile(dir_ / "HANZIX.DIC").substr(0, 27079));
  server->Signal(SIGHUP);
  EXPECT_TRUE(
      server->WaitForLog("LOOKIXD: reload failed, still serving the old files: ", seconds(10)))
      << server->log();
  auto client = Connect(*server);
  client->Send("DEFINE zh-en 电\r\n");
  // The fallback is the set in use before the failed reload, which is the new one from the first
  // reload and not the one the server started with.
  EXPECT_EQ(client->ReadAnswer(), new_answer);
}

/// Runs the dict client against `port` with `args`; its standard output.
ProgramResult RunDict(const std::string& dir, int port, const std::vector<std::string>& args) {
  // The options that pick the server come first, since the word to look up stands at the end of
  // `args`.
  std::vector<std::string> all = {"-h", "127.0.0.1", "-p", std::to_string(port)};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/dict", all, dir);
}

TEST_F(LookixdTest, TheDictClient) {
  if (!Exists("/usr/bin/dict")) GTEST_SKIP() << "the dict client is not installed";
  // The sample dictionary takes the fixture's place here, so the expected headwords differ from
  // those in the tests above, and the indexes have to be built again to match it.
  WriteFile(dir_ / "NUVRA.DIC", ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC"));
  BuildIndexes(dir_.path(), "NUVRA.DIC");
  auto server = Start();
  ASSERT_TRUE(server->listening());
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;  ///< texts the output holds
  };
  const Case cases[] = {
      {{"computer"},
       {"1 definition found", "From English to Chinese: the entries that hold the word [en-zh]:",
        "电脑 [diàn nǎo] computer; PC"}},
      {{"-d", "zh-en", "电脑"}, {"1 definition found", "电脑 [diàn nǎo] computer; PC"}},
      // Traditional characters, and what they were looked up as.
      {{"電腦"},
       {"1 definition found", "電腦 looked up as 电脑 (traditional characters to simplified)",
        "电脑 [diàn nǎo] computer; PC"}},
      {{"great"}, {"1 definition found", "伟大 [wěi dà] great; mighty", "大 [dà] big; large"}},
      {{"-m", "-s", "prefix", "中"}, {"zh-en:", "中国", "中文", "中午", "中心", "中学"}},
      {{"-D"}, {"en-zh", "zh-en", "Chinese to English"}},
      {{"-S"}, {"exact", "prefix", "substring", "Match headwords that contain the word (zh-en)"}},
      {{"-i", "zh-en"},
       {"NUVRA sample dictionary - written for this project, free to use",
        "Format: HEADWORD [reading] /sense/sense/"}},
      {{"-I"}, {"LOOKIXD 1.0"}},
      {{"dian nao"}, {"1 definition found", "电脑 [diàn nǎo] computer; PC"}},
      {{"-d", "zh-en", "mā ma"}, {"1 definition found", "妈妈 [mā ma] mom; mother; mum"}},
      {{"-d", "zh-en", "xie4xie5"}, {"1 definition found", "谢谢 [xiè xie] thanks; thank you"}},
      {{"-m", "-s", "pinyin", "zhongwen"}, {"zh-en:", "中文"}},
      // Completion as GoldenDict asks it: pinyin as typed.
      {{"-m", "-s", "prefix", "dian nao"}, {"zh-en:", "电脑"}},
      {{"-m", "-s", "prefix", "dian"}, {"zh-en:", "电话", "电脑"}},
      {{"-m", "-s", "exact", "ma ma"}, {"zh-en:", "妈妈"}},
      {{"-m", "-s", "lev", "techer"}, {"en-zh:", "teacher"}},
      {{"-m", "-s", "prefix", "mo"}, {"en-zh:", "mother", "motherland", "mountain", "monday"}},
  };
  for (const Case& c : cases) {
    ProgramResult r = RunDict(dir_.path(), server->port(), c.args);
    EXPECT_EQ(r.status, 0) << c.args[0] << ": " << r.output;
    // The client lays out and wraps its output in its own way, so only characteristic pieces are
    // looked for. Further matches or definitions in the output do not fail a case.
    for (const std::string& text : c.expected) {
      EXPECT_NE(r.output.find(text), std::string::npos) << c.args[0] << ": " << r.output;
    }
  }
  // The client reports a word that was not found through its exit status, so these two runs must
  // not end with 0 as the cases above do.
  ProgramResult none = RunDict(dir_.path(), server->port(), {"dog"});
  EXPECT_NE(none.status, 0);
  EXPECT_NE(none.output.find("No definitions found for \"dog\""), std::string::npos) << none.output;
  // A word not found, and what the client offers instead.
  ProgramResult near = RunDict(dir_.path(), server->port(), {"compter"});
  EXPECT_NE(near.status, 0);
  EXPECT_NE(near.output.find("No definitions found for \"compter\", perhaps you mean:"),
            std::string::npos)
      << near.output;
  // The suggestion is the near spelling that RawProtocolCases gets from MATCH with the default
  // strategy: "compter" is "computer" with one letter left out. "dog" has no such neighbour to
  // offer in the checks above.
  EXPECT_NE(near.output.find("en-zh:  computer"), std::string::npos) << near.output;
}

}  // namespace
}  // namespace dix::test

#endif  // DIX_LOOKIXD_PATH
