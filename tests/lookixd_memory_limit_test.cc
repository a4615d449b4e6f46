// LOOKIXD under address-space limits, from one under which it cannot start
// to one under which everything succeeds. At each limit it either serves
// the answers it gives without a limit (a query that finds no memory gets
// 420 or 503, and the server goes on), or it exits with status 1 and its
// not-enough-memory message: never a signal, never an abort, never a wrong
// answer. The start-up check, the table builds, the workers and a reload
// all meet the limit somewhere in the sweep. A reload that fails for want
// of memory costs the server nothing: what it answered right before, it
// answers right after, and once the limit is lifted a reload succeeds.
#ifdef DIX_LOOKIXD_PATH

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "reader/text_conversion.h"
#include "tests/dictionary_generator.h"
#include "tests/lookixd_test_support.h"
#include "tests/test_support.h"
#include "tests/under_asan.h"

namespace dix::test {
namespace {

using std::chrono::seconds;

constexpr const char* kUnavailable = "420 Server temporarily unavailable\r\n";

/// What a limited server answers: the DICT answers, in order, then the
/// HTTP responses' status lines and bodies.
struct Answers {
  std::vector<std::string> dict;
  std::vector<std::string> http;
  bool operator==(const Answers&) const = default;
};

/// The status line and body of an HTTP response (its head has a date).
std::string StatusAndBody(const std::string& response) {
  const size_t line_end = response.find("\r\n");
  const size_t head_end = response.find("\r\n\r\n");
  if (line_end == std::string::npos || head_end == std::string::npos) return response;
  return response.substr(0, line_end + 2) + response.substr(head_end + 4);
}

/// Whether the last line of `log` is one the server ends a start with when
/// it has too little memory: the programs' own, alone or after the file it
/// was reading.
bool EndsForWantOfMemory(const std::string& log) {
  const size_t start = log.rfind('\n', log.size() >= 2 ? log.size() - 2 : 0);
  const std::string last = log.substr(start == std::string::npos ? 0 : start + 1);
  const auto ends_with = [&](const std::string& tail) {
    return last.size() >= tail.size() &&
           last.compare(last.size() - tail.size(), tail.size(), tail) == 0;
  };
  return last == "Not enough memory!\n" ||
         (last.rfind("LOOKIXD: ", 0) == 0 && ends_with(": Not enough memory!\n"));
}

class LookixdMemoryLimitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DictionaryShape shape;
    shape.entries = 20000;
    shape.seed = 2628;
    text_ = new std::string(GenerateDictionary(shape));
  }
  static void TearDownTestSuite() {
    delete text_;
    text_ = nullptr;
  }

  void SetUp() override {
#ifdef DIX_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than any useful limit";
#endif
    WriteFile(dir_ / "NUVRA.DIC", *text_);
    for (const auto& [builder, index] :
         {std::pair{WordixPath(), "WORDIX.DIC"}, std::pair{HanzixPath(), "HANZIX.DIC"}}) {
      ProgramResult run = RunProgram(builder, {"NUVRA.DIC", index}, dir_.path());
      ASSERT_EQ(run.status, 0) << run.output;
    }
    // The queries: a headword and an English word of an entry line, and the
    // start of that word for the near-spelling and prefix tables.
    const size_t line = text_->find("\n", text_->find("\n") + 1) + 1;
    const std::string entry = text_->substr(line, text_->find('\n', line) - line);
    const std::string headword = reader::Gb2312ToUtf8(entry.substr(0, entry.find(' ')));
    const size_t sense = entry.find('/') + 1;
    std::string word = entry.substr(sense, entry.find_first_of(" /", sense) - sense);
    queries_ = {"DEFINE zh-en " + headword + "\r\n", "DEFINE en-zh " + word + "\r\n",
                "MATCH en-zh . " + word + "x\r\n", "MATCH zh-en prefix " + headword + "\r\n",
                "MATCH * . " + word.substr(0, word.size() - 1) + "\r\n"};
    // The search of one letter takes the most memory of an answer.
    http_queries_ = {
        "GET /api/v1/en?q=" + word + "&limit=3 HTTP/1.1\r\nHost: t\r\n\r\n",
        "GET /api/v1/search?q=" + word.substr(0, 1) + "&limit=100 HTTP/1.1\r\nHost: t\r\n\r\n"};
  }

  /// LOOKIXD on the scratch files under `limit` bytes of address space (0:
  /// none), with the HTTP side too. Only the soft limit: the test may lift it.
  std::unique_ptr<ServerProcess> Start(rlim_t limit) {
    return std::make_unique<ServerProcess>(
        dir_.path(), std::vector<std::string>{"--http", "127.0.0.1:0"}, [limit] {
          if (limit == 0) return;
          struct rlimit rl = {limit, RLIM_INFINITY};
          if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(125);
        });
  }

  Answers Ask(const ServerProcess& server) {
    Answers answers;
    DictClient client(server.port());
    EXPECT_TRUE(client.connected());
    const std::string banner = client.ReadLine();
    if (banner == kUnavailable) {
      answers.dict.assign(queries_.size(), banner);
    } else {
      EXPECT_EQ(banner.substr(0, 4), "220 ") << banner;
      for (const std::string& query : queries_) {
        client.Send(query);
        answers.dict.push_back(client.ReadAnswer());
      }
    }
    for (const std::string& query : http_queries_) {
      DictClient web(server.http_port());
      EXPECT_TRUE(web.connected());
      web.Send(query);
      answers.http.push_back(StatusAndBody(web.ReadHttpResponse()));
    }
    return answers;
  }

  /// How many of `answers` are 420 and 503, for a failure's message.
  static std::string Unavailable(const Answers& answers) {
    size_t dict = 0;
    size_t http = 0;
    for (const std::string& answer : answers.dict) dict += answer == kUnavailable;
    for (const std::string& answer : answers.http) http += answer.rfind("HTTP/1.1 503 ", 0) == 0;
    return std::to_string(dict) + " of " + std::to_string(answers.dict.size()) +
           " DICT answers 420, " + std::to_string(http) + " of " +
           std::to_string(answers.http.size()) + " HTTP 503";
  }

  /// Each answer of `before` that was right is right in `after` too.
  void ExpectRightAgain(const Answers& before, const Answers& after, const Answers& reference,
                        const std::string& context) {
    for (size_t i = 0; i < before.dict.size() && i < after.dict.size(); ++i) {
      if (before.dict[i] == reference.dict[i]) {
        EXPECT_EQ(after.dict[i], reference.dict[i]) << context << ", " << queries_[i];
      }
    }
    for (size_t i = 0; i < before.http.size() && i < after.http.size(); ++i) {
      if (before.http[i] == reference.http[i]) {
        EXPECT_EQ(after.http[i], reference.http[i]) << context << ", " << http_queries_[i];
      }
    }
  }

  /// Each answer the reference's or, for want of memory, 420 or 503.
  void ExpectRightOrUnavailable(const Answers& got, const Answers& reference,
                                const std::string& context) {
    ASSERT_EQ(got.dict.size(), reference.dict.size()) << context;
    for (size_t i = 0; i < got.dict.size(); ++i) {
      if (got.dict[i] != kUnavailable) {
        EXPECT_EQ(got.dict[i], reference.dict[i]) << context << ", " << queries_[i];
      }
    }
    ASSERT_EQ(got.http.size(), reference.http.size()) << context;
    for (size_t i = 0; i < got.http.size(); ++i) {
      if (got.http[i].rfind("HTTP/1.1 503 ", 0) != 0) {
        EXPECT_EQ(got.http[i], reference.http[i]) << context << ", " << http_queries_[i];
      }
    }
  }

  static std::string* text_;
  ScratchDir dir_;
  std::vector<std::string> queries_;
  std::vector<std::string> http_queries_;
};

std::string* LookixdMemoryLimitTest::text_ = nullptr;

TEST_F(LookixdMemoryLimitTest, ServesRightOrExitsCleanlyUnderEveryLimit) {
  Answers reference;
  {
    auto server = Start(0);
    ASSERT_TRUE(server->listening()) << server->first_line();
    reference = Ask(*server);
    for (const std::string& answer : reference.dict) ASSERT_NE(answer.substr(0, 4), "420 ");
    ASSERT_EQ(reference.dict[0].substr(0, 4), "150 ") << reference.dict[0];
    ASSERT_EQ(reference.dict[1].substr(0, 4), "150 ") << reference.dict[1];
    for (const std::string& answer : reference.http) {
      ASSERT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
    }
  }
  bool some_refused = false;
  bool last_served_all = false;
  constexpr rlim_t kMiB = 1 << 20;
  // Each thread's stack takes address space, so where the sweep turns to
  // success depends on the threads that run: the last limit leaves room for
  // them all. The steps are small: a reload fails for want of memory over
  // a few MiB only, where the machine has them.
  std::vector<rlim_t> limits;
  for (rlim_t limit = 8 * kMiB; limit <= 200 * kMiB; limit += 4 * kMiB) limits.push_back(limit);
  limits.push_back(2048 * kMiB);
  for (rlim_t limit : limits) {
    const std::string context = "under " + std::to_string(limit / kMiB) + " MiB";
    ::unlink((dir_ / "lookixd.log").c_str());  // each run's log alone
    auto server = Start(limit);
    if (!server->listening()) {
      const int status = server->Wait(seconds(10));
      const std::string log = server->log();
      last_served_all = false;
      // Below the C library's own size the loader gives up: not a run yet.
      if (status == 127 && log.find("error while loading shared libraries") != std::string::npos) {
        continue;
      }
      EXPECT_EQ(status, 1) << context << ": " << log;
      EXPECT_TRUE(EndsForWantOfMemory(log)) << context << ": " << log;
      some_refused = true;
      continue;
    }
    Answers before = Ask(*server);
    ExpectRightOrUnavailable(before, reference, context);
    // A reload that finds no memory keeps the set it had.
    server->Signal(SIGHUP);
    EXPECT_TRUE(server->WaitForLog("LOOKIXD: reload", seconds(10))) << context;
    Answers after = Ask(*server);
    ExpectRightOrUnavailable(after, reference, context + ", after a reload");
    const bool reload_failed = server->log().find("reload failed") != std::string::npos;
    // The memory the reload took is free again, for every thread.
    ExpectRightAgain(before, after, reference, context + ", after a reload");
    if (reload_failed) {
      // Memory back: the next reload takes the files, and all is answered.
      struct rlimit lifted = {RLIM_INFINITY, RLIM_INFINITY};
      ASSERT_EQ(::prlimit(server->pid(), RLIMIT_AS, &lifted, nullptr), 0);
      server->Signal(SIGHUP);
      EXPECT_TRUE(server->WaitForLog("LOOKIXD: reloaded", seconds(10))) << context;
      const Answers lifted_answers = Ask(*server);
      EXPECT_TRUE(lifted_answers == reference)
          << context << ", limit lifted: " << Unavailable(lifted_answers);
    }
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(seconds(30)), 0) << context << ": " << server->log();
    const std::string log = server->log();
    EXPECT_EQ(log.find("terminate called"), std::string::npos) << context << ": " << log;
    if (reload_failed) {
      EXPECT_NE(log.find("reload failed, still serving the old files: "), std::string::npos) << log;
    }
    last_served_all = before.dict == reference.dict && after.dict == reference.dict &&
                      before.http == reference.http && after.http == reference.http &&
                      !reload_failed;
  }
  // The sweep spans both ends: a start refused, and at the last no failure.
  EXPECT_TRUE(some_refused);
  EXPECT_TRUE(last_served_all);
}

}  // namespace
}  // namespace dix::test

#endif  // DIX_LOOKIXD_PATH
