// LOOKIXD on the real CC-CEDICT (2019, CC BY-SA 4.0), converted by DICCONV
// and indexed by WORDIX and HANZIX, asked through the dict client. Skipped
// when the file or the client cannot be had.
#if defined(DIX_LOOKIXD_PATH) && defined(DIX_DICCONV_PATH)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/lookixd_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

const std::string kFetchScript = std::string(DIX_EXAMPLES) + "/../scripts/fetch-cedict";

TEST(LookixdRealDataTest, TheDictClientOnCcCedict) {
  if (!Exists("/usr/bin/dict")) GTEST_SKIP() << "the dict client is not installed";
  ScratchDir dir;
  ProgramResult fetched = RunProgram(kFetchScript, {}, dir.path());
  if (fetched.status != 0) GTEST_SKIP() << "CC-CEDICT cannot be had here: " << fetched.output;
  std::string source = fetched.output;
  while (!source.empty() && source.back() == '\n') source.pop_back();
  source = source.substr(source.rfind('\n') + 1);
  ProgramResult converted = RunProgram(DIX_DICCONV_PATH, {source, "NUVRA.DIC"}, dir.path());
  ASSERT_EQ(converted.status, 0) << converted.output;
  ASSERT_EQ(RunProgram(WordixPath(), {}, dir.path()).status, 0);
  ASSERT_EQ(RunProgram(HanzixPath(), {}, dir.path()).status, 0);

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

}  // namespace
}  // namespace dix::test

#endif
