// The protocol layer without sockets: command lines in, answers out, on a
// small made-up set of databases.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "lookixd/dict/command_parser.h"
#include "lookixd/dict/response_writer.h"
#include "lookixd/dict/session.h"

namespace dix::lookixd {
namespace {

/// en-zh answers exact only; zh-en answers every strategy but lev over a
/// few headwords. "broken" fails as an unreadable file would.
class FakeDictionaries : public WithoutSearch {
 public:
  // The position in this list is the database number the other methods take: 0 is en-zh, 1 is
  // zh-en. They branch on that number, so reordering the list would swap the two databases'
  // answers. With false the list stays empty.
  explicit FakeDictionaries(bool with_databases) {
    if (with_databases) {
      databases_ = {{"en-zh", "English to Chinese"}, {"zh-en", "Chinese to English"}};
    }
  }
  const std::vector<Database>& databases() const override { return databases_; }
  // Both databases take exact and the default; prefix, substring and the like are left to zh-en,
  // and lev to neither. The 503 case for en-zh prefix, the skipping under "*" and the four lines
  // expected of SHOW STRAT all rest on this split.
  bool Answers(size_t db, Strategy strategy) const override {
    if (strategy == Strategy::kExact || strategy == Strategy::kDefault) return true;
    return db == 1 && strategy != Strategy::kLev;
  }
  // An empty Definition means the word is not there, which the session reports as 552. The
  // "broken" test comes before the database is looked at, so that word throws for either one and
  // leads to the 420 answer.
  Definition Define(size_t db, std::string_view word) const override {
    if (word == "broken") throw QueryError("read failed");
    Definition out;
    if (db == 0) {
      // size() counts bytes, so 150 characters of three bytes each, 450 in all, get past 300. That
      // gives a long word a definition, and so a 151 line to repeat it in.
      if (word.size() > 300) out.lines.push_back("a line for a long query");
      auto it = english_.find(std::string(word));
      if (it != english_.end()) out.lines.assign(it->second.begin(), it->second.end());
      return out;
    }
    // A linear scan that keeps the order of chinese_ and would return several lines for a headword
    // entered twice.
    for (const auto& [headword, line] : chinese_) {
      if (headword == word) out.lines.push_back(line);
    }
    return out;
  }
  void Match(size_t db, Strategy strategy, std::string_view word,
             std::vector<std::string>& out) const override {
    // The strategy is not looked at for en-zh, because Answers admits nothing but exact and the
    // default there, and both mean a whole-word lookup.
    if (db == 0) {
      if (english_.count(std::string(word)) != 0) out.emplace_back(word);
      return;
    }
    for (const auto& [headword, line] : chinese_) {
      // Position 0 means the headword begins with the word; npos means it is absent. For "电", "手电"
      // gives 3, since 手 takes three bytes: no prefix match, but a substring match. A strategy
      // other than exact or prefix falls through to the substring test.
      const size_t at = headword.find(word);
      const bool hit = strategy == Strategy::kExact    ? headword == word
                       : strategy == Strategy::kPrefix ? at == 0
                                                       : at != std::string::npos;
      if (hit) out.push_back(headword);
    }
  }
  // The second line makes SHOW INFO exercise dot-stuffing in a body, and the last one shows which
  // database number the session passed.
  std::vector<std::string> Info(size_t db) const override {
    return {"# Title line", ".a line that begins with a dot", databases_[db].name};
  }
  const SetFacts& facts() const override { return facts_; }

 private:
  std::vector<Database> databases_;
  // The first line of "dot" begins with a dot on purpose: on the wire it must arrive with a second
  // dot in front, or a client could misread the body's end.
  std::map<std::string, std::vector<std::string>> english_ = {
      {"dog", {"狗 [gou3] /dog/"}},
      {"dot", {".点 [dian3] /dot/", "点儿 [dian3 r5] /a little/dot/"}},
  };
  // A vector and not a map, because the expected MATCH answers list headwords in this order. "电 脑"
  // holds a space so that it can be asked for only with quoting, and it must stay distinct from
  // "电脑".
  std::vector<std::pair<std::string, std::string>> chinese_ = {
      {"电", "电 [dian4] /electric/"},
      {"电脑", "电脑 [dian4 nao3] /computer/"},
      {"电 脑", "电 脑 [x] /a headword with a space/"},
      {"手电", "手电 [shou3 dian4] /flashlight/"},
  };
  SetFacts facts_;
};

class FixedSource : public DictionarySource {
 public:
  // The set is built once and the same pointer is handed out on each call, so the databases cannot
  // change in the middle of a conversation.
  explicit FixedSource(bool with_databases)
      : dictionaries_(std::make_shared<FakeDictionaries>(with_databases)) {}
  std::shared_ptr<const Dictionaries> Current() const override { return dictionaries_; }

 private:
  std::shared_ptr<const Dictionaries> dictionaries_;
};

class SessionTest : public ::testing::Test {
 protected:
  // The environment holds plain pointers to the fixture's source and counters. Sessions made in a
  // test body are gone before the fixture is, so these pointers outlast them.
  explicit SessionTest(bool with_databases = true) : source_(with_databases) {
    environment_.dictionaries = &source_;
    environment_.counters = &counters_;
    environment_.host = "testhost";
  }

  /// Everything the session sends for `input` after its banner, taking its
  /// output as it comes.
  std::string Converse(const std::string& input, Session* kept = nullptr) {
    // Built even when the caller passes its own session, and then left unused. A session passed as
    // `kept` must be fresh, with its banner still waiting, because the banner is checked below;
    // the caller can look at its state afterwards.
    Session local(environment_, "1.2@testhost");
    Session& session = kept != nullptr ? *kept : local;
    std::string all(session.output());
    session.Sent(session.output().size());
    session.Receive(input);
    // Reporting the bytes as sent makes room, and Resume then answers lines that were held back
    // while output was waiting. The loop ends when Resume adds nothing more.
    while (!session.output().empty()) {
      all += session.output();
      session.Sent(session.output().size());
      session.Resume();
    }
    const size_t banner_end = all.find("\r\n");
    EXPECT_EQ(all.substr(0, banner_end), "220 testhost LOOKIXD 1.0 <mime> <1.2@testhost>");
    return all.substr(banner_end + 2);
  }

  // Shared by the sessions of one test, while a new fixture starts from fresh counters. Declared
  // ahead of the environment that points to it, so it is destroyed later.
  ServerCounters counters_;
  FixedSource source_;
  SessionEnvironment environment_;
};

// The input is a std::string because one case contains a zero byte, which a plain C string would
// end at.
struct ProtocolCase {
  const char* name;
  std::string input;
  std::string expected;
};

const std::string kDogDefinition =
    "150 1 definition retrieved\r\n"
    "151 \"dog\" en-zh \"English to Chinese\"\r\n"
    "狗 [gou3] /dog/\r\n"
    ".\r\n"
    "250 ok\r\n";

TEST_F(SessionTest, AnswersEachCommandAsTheProtocolSays) {
  // The inputs are raw bytes with their line ends. The control-character case gives its length,
  // 18, explicitly: 13 bytes through the second space, then d, the zero byte, g, CR and LF.
  // Without the length the string would stop after the d and test an unfinished line instead.
  const ProtocolCase cases[] = {
      {"define", "DEFINE en-zh dog\r\n", kDogDefinition},
      {"lower-case command, bare line feed", "define en-zh dog\n", kDogDefinition},
      {"quoted words", "DEFINE \"en-zh\" 'dog'\r\n", kDogDefinition},
      {"tabs between words", "DEFINE\ten-zh \t dog\r\n", kDogDefinition},
      {"quoted space and backslash", "DEFINE zh-en \"电\\ 脑\"\r\nDEFINE zh-en '电 脑'\r\n",
       "150 1 definition retrieved\r\n151 \"电 脑\" zh-en \"Chinese to English\"\r\n"
       "电 脑 [x] /a headword with a space/\r\n.\r\n250 ok\r\n"
       "150 1 definition retrieved\r\n151 \"电 脑\" zh-en \"Chinese to English\"\r\n"
       "电 脑 [x] /a headword with a space/\r\n.\r\n250 ok\r\n"},
      {"quote inside a word", "DEFINE en-zh d\"o\"g\r\n", kDogDefinition},
      {"dot-stuffing", "DEFINE en-zh dot\r\n",
       "150 1 definition retrieved\r\n"
       "151 \"dot\" en-zh \"English to Chinese\"\r\n..点 [dian3] /dot/\r\n"
       "点儿 [dian3 r5] /a little/dot/\r\n.\r\n"
       "250 ok\r\n"},
      {"every database", "DEFINE * 电\r\n",
       "150 1 definition retrieved\r\n151 \"电\" zh-en \"Chinese to English\"\r\n"
       "电 [dian4] /electric/\r\n.\r\n250 ok\r\n"},
      {"first database that has it", "DEFINE ! dog\r\n", kDogDefinition},
      {"no match", "DEFINE en-zh cat\r\n", "552 No match\r\n"},
      {"invalid database", "DEFINE fr-en chat\r\n",
       "550 Invalid database, use \"SHOW DB\" for list\r\n"},
      {"database names keep their case", "DEFINE EN-ZH dog\r\n",
       "550 Invalid database, use \"SHOW DB\" for list\r\n"},
      {"define without a word", "DEFINE en-zh\r\n", "501 Syntax error, illegal parameters\r\n"},
      {"define with too many words", "DEFINE en-zh dog cat\r\n",
       "501 Syntax error, illegal parameters\r\n"},
      {"match prefix", "MATCH zh-en prefix 电\r\n",
       "152 3 matches found\r\nzh-en \"电\"\r\nzh-en \"电脑\"\r\nzh-en \"电 脑\"\r\n.\r\n250 "
       "ok\r\n"},
      {"match substring", "MATCH zh-en substring 电\r\n",
       "152 4 matches found\r\nzh-en \"电\"\r\nzh-en \"电脑\"\r\nzh-en \"电 脑\"\r\n"
       "zh-en \"手电\"\r\n.\r\n250 ok\r\n"},
      {"default strategy is exact", "MATCH * . dog\r\n",
       "152 1 match found\r\nen-zh \"dog\"\r\n.\r\n250 ok\r\n"},
      {"strategy names without case", "MATCH en-zh EXACT dog\r\n",
       "152 1 match found\r\nen-zh \"dog\"\r\n.\r\n250 ok\r\n"},
      {"every database skips one that cannot", "MATCH * prefix 电脑\r\n",
       "152 1 match found\r\nzh-en \"电脑\"\r\n.\r\n250 ok\r\n"},
      {"strategy a database does not answer", "MATCH en-zh prefix do\r\n",
       "503 Command parameter not implemented: en-zh does not answer prefix\r\n"},
      {"invalid strategy", "MATCH en-zh soundex dog\r\n",
       "551 Invalid strategy, use \"SHOW STRAT\" for a list\r\n"},
      {"invalid database before strategy", "MATCH xx soundex dog\r\n",
       "550 Invalid database, use \"SHOW DB\" for list\r\n"},
      {"match no match", "MATCH zh-en exact 猫\r\n", "552 No match\r\n"},
      {"match missing word", "MATCH zh-en exact\r\n", "501 Syntax error, illegal parameters\r\n"},
      {"show db", "SHOW DB\r\nshow databases\r\n",
       "110 2 databases present\r\nen-zh \"English to Chinese\"\r\nzh-en \"Chinese to English\"\r\n"
       ".\r\n250 ok\r\n"
       "110 2 databases present\r\nen-zh \"English to Chinese\"\r\nzh-en \"Chinese to English\"\r\n"
       ".\r\n250 ok\r\n"},
      {"show strat", "SHOW STRAT\r\n",
       "111 4 strategies available\r\n"
       "exact \"Match the word exactly (en-zh, zh-en)\"\r\n"
       "prefix \"Match words that begin with the word (zh-en)\"\r\n"
       "substring \"Match headwords that contain the word (zh-en)\"\r\n"
       "pinyin \"Match headwords by their pinyin, with tone numbers, tone marks or none "
       "(zh-en)\"\r\n.\r\n250 ok\r\n"},
      {"show info", "SHOW INFO zh-en\r\n",
       "112 database information follows\r\n# Title line\r\n..a line that begins with a dot\r\n"
       "zh-en\r\n.\r\n250 ok\r\n"},
      {"show info of no database", "SHOW INFO *\r\n",
       "550 Invalid database, use \"SHOW DB\" for list\r\n"},
      {"show something else", "SHOW FOO\r\n", "501 Syntax error, illegal parameters\r\n"},
      {"client", "CLIENT dict 1.12.1/rf on Linux\r\n", "250 ok\r\n"},
      {"option mime", "OPTION MIME\r\nDEFINE en-zh dog\r\n",
       "250 ok\r\n150 1 definition retrieved\r\n151 \"dog\" en-zh \"English to Chinese\"\r\n"
       "Content-type: text/plain; charset=utf-8\r\nContent-transfer-encoding: 8bit\r\n\r\n"
       "狗 [gou3] /dog/\r\n.\r\n250 ok\r\n"},
      {"other option", "OPTION FOO\r\n", "503 Command parameter not implemented\r\n"},
      {"auth", "AUTH user secret\r\n", "502 Command not implemented\r\n"},
      {"saslauth", "SASLAUTH PLAIN\r\n", "502 Command not implemented\r\n"},
      {"unknown command", "FETCH /etc/passwd\r\n", "500 Syntax error, command not recognized\r\n"},
      {"empty line", "\r\n", "500 Syntax error, command not recognized\r\n"},
      {"not utf-8", "DEFINE en-zh \xff\xfe\r\n", "501 Syntax error, the line is not UTF-8\r\n"},
      {"overlong utf-8", "DEFINE en-zh \xc0\xaf\r\n",
       "501 Syntax error, the line is not UTF-8\r\n"},
      {"control character", std::string("DEFINE en-zh d\0g\r\n", 18),
       "501 Syntax error, illegal parameters\r\n"},
      {"open quote", "DEFINE en-zh \"dog\r\n", "501 Syntax error, illegal parameters\r\n"},
      {"query error", "DEFINE en-zh broken\r\n",
       "420 Server temporarily unavailable: the dictionary could not be read\r\n"},
      {"quit ends the conversation", "QUIT\r\nDEFINE en-zh dog\r\n", "221 Closing Connection\r\n"},
      {"pipelined commands answered in order",
       "CLIENT x\r\nDEFINE en-zh cat\r\nDEFINE en-zh dog\r\n",
       "250 ok\r\n552 No match\r\n" + kDogDefinition},
  };
  for (const ProtocolCase& c : cases) {
    // A new session for each case, so a state such as OPTION MIME, which adds headers to later
    // definitions, does not reach the next case.
    EXPECT_EQ(Converse(c.input), c.expected) << c.name;
  }
}

TEST_F(SessionTest, StatusAndHelpAndServerSayWhatTheyAre) {
  // Must come before the other conversations of this test: they share the counters, and the
  // expected "1 command" already includes STATUS itself. No server is running here, hence 0
  // connections.
  const std::string status = Converse("STATUS\r\n");
  EXPECT_EQ(status.substr(0, 4), "210 ");
  // Counts read as text: "1 connection", "2 commands".
  EXPECT_NE(status.find("; 0 connections, 1 command answered"), std::string::npos) << status;
  const std::string help = Converse("HELP\r\n");
  EXPECT_EQ(help.substr(0, 4), "113 ");
  EXPECT_NE(help.find("DEFINE database word"), std::string::npos);
  // The wording is left free; what is fixed is that the text ends with a lone dot and is followed
  // by the final status.
  EXPECT_TRUE(help.ends_with("\r\n.\r\n250 ok\r\n"));
  const std::string server = Converse("SHOW SERVER\r\n");
  EXPECT_EQ(server.substr(0, 4), "114 ");
  EXPECT_TRUE(server.ends_with("\r\n.\r\n250 ok\r\n"));
}

TEST_F(SessionTest, AnswersDoNotDependOnHowTheInputIsCut) {
  const std::string input =
      "DEFINE en-zh dog\r\nMATCH zh-en prefix 电\r\nSHOW DB\r\nDEFINE en-zh \xff\r\nQUIT\r\n";
  const std::string whole = Converse(input);
  Session session(environment_, "1.2@testhost");
  std::string bytewise(session.output());
  session.Sent(session.output().size());
  // One byte per call splits the CR from the LF and 电 into three parts. Output is taken after each
  // byte, so answers are collected in the order they appear.
  for (char c : input) {
    session.Receive(std::string_view(&c, 1));
    bytewise += session.output();
    session.Sent(session.output().size());
  }
  // Converse has already removed the banner from `whole`, so it is cut off here too before
  // comparing.
  EXPECT_EQ(bytewise.substr(bytewise.find("\r\n") + 2), whole);
  EXPECT_TRUE(session.closing());
}

TEST_F(SessionTest, LineLengthLimitCountsTheLineEnd) {
  // 1024 bytes with CR LF is the longest line; one more is refused and the
  // session ends.
  const std::string longest = "CLIENT " + std::string(1024 - 2 - 7, 'x') + "\r\n";
  ASSERT_EQ(longest.size(), Session::kMaxLine);
  EXPECT_EQ(Converse(longest + "DEFINE en-zh dog\r\n"), "250 ok\r\n" + kDogDefinition);

  // One x more than above: 7 bytes of "CLIENT ", 1016 of x and 2 of line end make 1025. The DEFINE
  // behind it must stay unanswered.
  const std::string too_long = "CLIENT " + std::string(1024 - 1 - 7, 'x') + "\r\n";
  Session session(environment_, "1.2@testhost");
  EXPECT_EQ(Converse(too_long + "DEFINE en-zh dog\r\n", &session),
            "500 Syntax error, line too long\r\n");
  EXPECT_TRUE(session.closing());

  // No line end at all: refused as soon as the limit is reached.
  Session endless(environment_, "1.2@testhost");
  endless.Sent(endless.output().size());
  // With 1023 bytes waiting, a bare line feed could still complete a line of 1024, so there is
  // nothing to refuse yet. The next x takes the last place and rules that out.
  endless.Receive(std::string(Session::kMaxLine - 1, 'x'));
  EXPECT_TRUE(endless.output().empty());
  EXPECT_TRUE(endless.WantsInput());
  endless.Receive("x");
  EXPECT_EQ(endless.output(), "500 Syntax error, line too long\r\n");
  EXPECT_TRUE(endless.closing());
  EXPECT_FALSE(endless.WantsInput());
}

TEST_F(SessionTest, AClientThatDoesNotReadStopsBeingAnswered) {
  Session session(environment_, "1.2@testhost");
  std::string commands;
  for (int i = 0; i < 20000; ++i) commands += "DEFINE en-zh dot\r\n";
  // All 20000 commands arrive in one call, 18 bytes each. The banner has not been sent, so it
  // counts towards the waiting output.
  session.Receive(commands);
  // Answers stop once the waiting output passes the mark; the rest of the
  // commands wait, and no more input is taken.
  EXPECT_GT(session.output().size(), Session::kOutputMark);
  // One answer to "DEFINE en-zh dot" is 132 bytes, so stopping between commands passes the mark by
  // far less than the 1024 allowed here.
  EXPECT_LT(session.output().size(), Session::kOutputMark + 1024);
  EXPECT_FALSE(session.WantsInput());
  EXPECT_TRUE(session.HasKeptLines());
  // Once it reads, the rest are answered, all of them.
  long definitions = 0;
  std::string all;
  while (!session.output().empty()) {
    all += session.output();
    session.Sent(session.output().size());
    session.Resume();
  }
  // The step of one past each hit keeps find from returning the same place again. Counting this
  // status line leaves the banner, which is also in the text, out of the sum.
  for (size_t at = 0; (at = all.find("150 1 definition retrieved", at)) != std::string::npos;
       ++at) {
    ++definitions;
  }
  EXPECT_EQ(definitions, 20000);
  EXPECT_TRUE(session.WantsInput());
}

TEST_F(SessionTest, AStatusLineRepeatsAtMost200BytesOfTheWord) {
  // The command is 13 + 450 + 2 = 465 bytes, well within the line limit, so the clipping seen
  // below comes from the status line alone. 66 characters make 198 bytes; a 67th would end at 201.
  std::string word;
  for (int i = 0; i < 150; ++i) word += "电";  // 450 bytes
  // 200 bytes would cut the 67th character: 66 of them are repeated.
  std::string clipped;
  for (int i = 0; i < 66; ++i) clipped += "电";
  EXPECT_EQ(Converse("DEFINE en-zh " + word + "\r\n"),
            "150 1 definition retrieved\r\n151 \"" + clipped +
                "\" en-zh \"English to Chinese\"\r\na line for a long query\r\n.\r\n250 ok\r\n");
}

TEST_F(SessionTest, StopSendsShutdownAfterTheAnswerInFlight) {
  Session session(environment_, "1.2@testhost");
  session.Sent(session.output().size());
  session.Receive("DEFINE en-zh dog\r\n");
  // The definition was already waiting when Stop was called, so the 421 line goes behind it. The
  // second Receive must add nothing, as the session is closing.
  session.Stop();
  EXPECT_EQ(session.output(), kDogDefinition + "421 Server shutting down at operator request\r\n");
  EXPECT_TRUE(session.closing());
  session.Receive("DEFINE en-zh dog\r\n");
  EXPECT_EQ(session.output(), kDogDefinition + "421 Server shutting down at operator request\r\n");
}

class EmptySessionTest : public SessionTest {
 protected:
  // googletest needs a fixture it can construct without arguments, so the choice of no databases
  // is made here.
  EmptySessionTest() : SessionTest(false) {}
};

TEST_F(EmptySessionTest, NoDatabasesAndNoStrategies) {
  // With no databases, "*" and "!" have nothing to stand for, so the answer is 550 rather than
  // 552.
  EXPECT_EQ(Converse("SHOW DB\r\nSHOW STRAT\r\nDEFINE * dog\r\nMATCH ! . dog\r\n"),
            "554 No databases present\r\n555 No strategies available\r\n"
            "550 Invalid database, use \"SHOW DB\" for list\r\n"
            "550 Invalid database, use \"SHOW DB\" for list\r\n");
}

TEST(CommandParserTest, SplitsWordsByTheQuotingRules) {
  struct Case {
    std::string line;
    LineFault fault;
    std::vector<std::string> words;
  };
  // Quoted and bare parts that touch join into one word, and empty quotes still make a word. A
  // backslash escapes inside quotes but is an ordinary character outside them, so in 'b\' the last
  // quote is escaped and the word stays open. Tabs separate words, although other control
  // characters such as 0x7f are refused. A faulty line yields no words.
  const Case cases[] = {
      {"DEFINE * dog", LineFault::kNone, {"DEFINE", "*", "dog"}},
      {"  a\t\tb  ", LineFault::kNone, {"a", "b"}},
      {"a \"b c\" 'd e'", LineFault::kNone, {"a", "b c", "d e"}},
      {"a \"b\\\"c\" 'it\\'s'", LineFault::kNone, {"a", "b\"c", "it's"}},
      {"a \"\" ''", LineFault::kNone, {"a", "", ""}},
      {"a \"x\"y'z'", LineFault::kNone, {"a", "xyz"}},
      {"a \"it's\"", LineFault::kNone, {"a", "it's"}},
      {"back\\slash", LineFault::kNone, {"back\\slash"}},
      {"a \"b", LineFault::kOpenQuote, {}},
      {"a 'b\\'", LineFault::kOpenQuote, {}},
      {"a \x7f", LineFault::kControl, {}},
      {"a \xe4\xb8", LineFault::kNotUtf8, {}},  // (what is no UTF-8: utf8_test)
      {"\xf0\x9f\x98\x80", LineFault::kNone, {"\xf0\x9f\x98\x80"}},
  };
  for (const Case& c : cases) {
    const ParsedLine parsed = ParseCommandLine(c.line);
    EXPECT_EQ(parsed.fault, c.fault) << c.line;
    EXPECT_EQ(parsed.words, c.words) << c.line;
  }
}

TEST(ResponseWriterTest, FoldsLongLinesBetweenCharacters) {
  // 400 three-byte characters and no place to break: folded before a
  // character, never inside one, each piece at most the limit.
  std::string hanzi;
  for (int i = 0; i < 400; ++i) hanzi += "电";
  std::string out;
  ResponseWriter(out).TextLine("." + hanzi);
  std::vector<std::string> lines;
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find("\r\n", at);
    // Must stop the test here: npos + 2 wraps round to 1, and the loop would start over without
    // end.
    ASSERT_NE(end, std::string::npos);
    lines.push_back(out.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 2u);
  // 999 bytes are 333 whole characters, 1001 bytes with the two dots; another character would make
  // 1004. The remaining 201 bytes follow a two-space indent, which also keeps a continuation from
  // starting with a dot.
  EXPECT_EQ(lines[0], ".." + hanzi.substr(0, 999));
  EXPECT_EQ(lines[1], "  " + hanzi.substr(999));
  for (const std::string& line : lines) EXPECT_TRUE(IsUtf8(line));

  // With slashes, the fold comes after the last one within the limit.
  const std::string senses =
      "词 [ci2] /" + std::string(600, 'a') + "/" + std::string(600, 'b') + "/";
  out.clear();
  // The whole line is 1213 bytes. The first piece ends at the slash after the a's, at byte 612,
  // although more characters would fit, so that a sense is not split.
  ResponseWriter(out).TextLine(senses);
  EXPECT_EQ(out,
            "词 [ci2] /" + std::string(600, 'a') + "/\r\n  " + std::string(600, 'b') + "/\r\n");

  // A line end inside a line cannot end the body.
  out.clear();
  // The CR and the LF each become a space, which gives two spaces on either side of the dot. The
  // dot no longer begins a line, so it is not doubled.
  ResponseWriter(out).TextLine("a\r\n.\r\nb");
  EXPECT_EQ(out, "a  .  b\r\n");
}

}  // namespace
}  // namespace dix::lookixd
