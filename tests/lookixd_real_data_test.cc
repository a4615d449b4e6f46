// LOOKIXD on the real CC-CEDICT (2019, CC BY-SA 4.0), converted by DICCONV
// and indexed by WORDIX and HANZIX, asked through the dict client. Skipped
// when the file or the client cannot be had.
#if defined(DIX_LOOKIXD_PATH) && defined(DIX_DICCONV_PATH)

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/lookixd_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

const std::string kFetchScript = std::string(DIX_EXAMPLES) + "/../scripts/fetch-cedict";

/// Makes the CC-CEDICT set in `dir`; false (with `why`) when it cannot be
/// had here.
bool MakeCcCedictSet(const ScratchDir& dir, std::string& why) {
  ProgramResult fetched = RunProgram(kFetchScript, {}, dir.path());
  if (fetched.status != 0) {
    why = "CC-CEDICT cannot be had here: " + fetched.output;
    return false;
  }
  std::string source = fetched.output;
  while (!source.empty() && source.back() == '\n') source.pop_back();
  source = source.substr(source.rfind('\n') + 1);
  ProgramResult converted = RunProgram(DIX_DICCONV_PATH, {source, "NUVRA.DIC"}, dir.path());
  EXPECT_EQ(converted.status, 0) << converted.output;
  EXPECT_EQ(RunProgram(WordixPath(), {}, dir.path()).status, 0);
  EXPECT_EQ(RunProgram(HanzixPath(), {}, dir.path()).status, 0);
  return true;
}

TEST(LookixdRealDataTest, TheDictClientOnCcCedict) {
  if (!Exists("/usr/bin/dict")) GTEST_SKIP() << "the dict client is not installed";
  ScratchDir dir;
  std::string why;
  if (!MakeCcCedictSet(dir, why)) GTEST_SKIP() << why;
  ASSERT_FALSE(::testing::Test::HasFailure());

  ServerProcess server(dir.path(), {});
  ASSERT_TRUE(server.listening()) << server.first_line();
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;  ///< texts the output holds
  };
  const Case cases[] = {
      {{"dog"},
       {"[en-zh]", "1 definition found", "狗 [gǒu] dog; CL:只[zhī],条[tiáo]", "犬 [quǎn] dog",
        "dog bowl"}},
      {{"-d", "zh-en", "中国"}, {"1 definition found", "中国 [Zhōng guó] China"}},
      {{"-d", "zh-en", "电脑"}, {"1 definition found", "电脑 [diàn nǎo] computer"}},
      {{"-m", "-s", "prefix", "电脑"}, {"zh-en:", "电脑病毒", "电脑网"}},
      {{"-m", "-s", "substring", "电脑"}, {"个人电脑", "电脑病毒"}},
      {{"-D"}, {"en-zh", "zh-en"}},
      {{"-S"}, {"prefix", "substring"}},
      {{"-i", "zh-en"}, {"CC-CEDICT", "creativecommons.org/licenses/by-sa/4.0"}},
      {{"-I"}, {"LOOKIXD 1.0"}},
      {{"-d", "zh-en", "ni hao"}, {"你好 [nǐ hǎo] hello; hi"}},
      {{"-d", "zh-en", "diàn nǎo"}, {"电脑 [diàn nǎo] computer"}},
      {{"-d", "zh-en", "dian4nao3"}, {"电脑 [diàn nǎo] computer"}},
      {{"-d", "zh-en", "lü4"}, {"绿 [lǜ] green"}},
      {{"-m", "-s", "lev", "compter"}, {"en-zh:", "computer"}},
      {{"-m", "-s", "prefix", "comput"}, {"en-zh:", "computer", "computing"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-h", "127.0.0.1", "-p", std::to_string(server.port())};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramResult r = RunProgram("/usr/bin/dict", args, dir.path());
    EXPECT_EQ(r.status, 0) << c.args[0] << ": " << r.output;
    for (const std::string& text : c.expected) {
      EXPECT_NE(r.output.find(text), std::string::npos) << c.args[0] << ": " << r.output;
    }
  }
  // A misspelt word: the client offers the near spellings the server has.
  ProgramResult near =
      RunProgram("/usr/bin/dict",
                 {"-h", "127.0.0.1", "-p", std::to_string(server.port()), "compter"}, dir.path());
  EXPECT_NE(near.status, 0);
  EXPECT_NE(near.output.find("perhaps you mean:"), std::string::npos) << near.output;
  EXPECT_NE(near.output.find("computer"), std::string::npos) << near.output;
}

#ifdef DIX_LOOKIX_PATH
/// The "offset" values of the JSON results in `body` (LOOKIX --json lines
/// or an API answer), in order.
std::vector<long> Offsets(const std::string& body) {
  std::vector<long> offsets;
  const std::string key = "\"offset\":";
  for (size_t at = body.find(key); at != std::string::npos; at = body.find(key, at + 1)) {
    offsets.push_back(std::stol(body.substr(at + key.size())));
  }
  return offsets;
}

TEST(LookixdRealDataTest, TheApiGivesLongAnswersWholeByPages) {
  ScratchDir dir;
  std::string why;
  if (!MakeCcCedictSet(dir, why)) GTEST_SKIP() << why;
  ASSERT_FALSE(::testing::Test::HasFailure());
  ServerProcess server(dir.path(), {"--http", "127.0.0.1:0"});
  ASSERT_TRUE(server.listening()) << server.first_line();
  struct Case {
    std::vector<std::string> lookix;
    std::string target;
    size_t lines;  ///< what LOOKIX prints: many more than a page
  };
  const Case cases[] = {
      {{"pinyin", "xue", "--json"}, "/api/v1/pinyin?q=xue", 335},
      {{"word", "water", "--json"}, "/api/v1/search?q=water", 192},
      {{"hanzi", "\xB5\xE7\xC4\xD4", "--raw", "--json"}, "/api/v1/search?q=%E7%94%B5%E8%84%91", 30},
  };
  for (const Case& c : cases) {
    const ProgramResult lookix = RunProgram(DIX_LOOKIX_PATH, c.lookix, dir.path());
    ASSERT_EQ(lookix.status, 0) << lookix.output;
    const std::vector<long> expected = Offsets(lookix.output);
    EXPECT_EQ(expected.size(), c.lines) << c.target;
    std::vector<long> read;
    DictClient client(server.http_port());
    for (size_t offset = 0; offset < 2000; offset += 200) {
      client.Send("GET " + c.target + "&limit=200&offset=" + std::to_string(offset) +
                  " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
      const std::string response = client.ReadHttpResponse();
      ASSERT_EQ(response.rfind("HTTP/1.1 200 ", 0), 0u) << response;
      const std::vector<long> page = Offsets(response);
      read.insert(read.end(), page.begin(), page.end());
      if (response.find("\"more\":true") == std::string::npos) break;
    }
    EXPECT_EQ(read, expected) << c.target;
  }
}
#endif  // DIX_LOOKIX_PATH

TEST(LookixdRealDataTest, APipeliningClientDoesNotHoldUpTheOthers) {
  ScratchDir dir;
  std::string why;
  if (!MakeCcCedictSet(dir, why)) GTEST_SKIP() << why;
  ASSERT_FALSE(::testing::Test::HasFailure());
  // Without the cache of answers, so that each of the burst's commands
  // costs its lookup.
  ServerProcess server(dir.path(), {"--cache", "0"});
  ASSERT_TRUE(server.listening()) << server.first_line();
  // A probe on every worker (there are 16 at most), so that one shares
  // the pipelining client's; each asks, waits for its answer, and again.
  constexpr int kProbes = 16;
  std::atomic<bool> burst_done{false};
  std::vector<std::chrono::milliseconds> worst(kProbes);
  std::vector<int> asked(kProbes);
  std::vector<std::unique_ptr<DictClient>> probes;
  for (int i = 0; i < kProbes; ++i) {
    probes.push_back(std::make_unique<DictClient>(server.port()));
    probes.back()->ReadLine();
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < kProbes; ++i) {
    threads.emplace_back([&, i] {
      // Bounded: 2 000 questions (at least 10 s) at most.
      while (!burst_done && asked[i] < 2000) {
        const auto start = std::chrono::steady_clock::now();
        probes[i]->Send("DEFINE en-zh dog\r\n");
        const std::string answer = probes[i]->ReadAnswer();
        if (answer.rfind("150 ", 0) != 0) break;
        worst[i] = std::max(worst[i], std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - start));
        ++asked[i];
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  // 600 single-character substring matches (about 2 000 headwords each)
  // at once, read as they come.
  DictClient burst(server.port());
  burst.ReadLine();
  std::string commands;
  for (int n = 0; n < 600; ++n) commands += "MATCH zh-en substring \xE4\xB8\x8D\r\n";  // 不
  const auto burst_start = std::chrono::steady_clock::now();
  burst.Send(commands);
  int answered = 0;
  while (answered < 600 && burst.ReadAnswer().find("250 ok") != std::string::npos) ++answered;
  const auto burst_time = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - burst_start);
  burst_done = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(answered, 600);
  for (int i = 0; i < kProbes; ++i) {
    EXPECT_GT(asked[i], 0) << i;
    // Coarse: a turn of the other client's answers, not its whole burst
    // (which takes seconds, and far longer in a sanitizer build or on a
    // busy machine, hence the bound that grows with it).
    EXPECT_LT(worst[i], std::max(std::chrono::milliseconds(500), burst_time / 5))
        << "probe " << i << ", burst " << burst_time.count() << " ms";
  }
}

}  // namespace
}  // namespace dix::test

#endif
