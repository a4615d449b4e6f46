// LOOKIXD's HTTP side end to end: the built server with --http on indexes
// built by the real builders, spoken to over loopback sockets, with the
// hostile requests a public server meets.
#ifdef DIX_LOOKIXD_PATH

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/lookixd_test_support.h"
#include "tests/test_support.h"

namespace dix::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kFixture = std::string(DIX_FIXTURES) + "/web.dic";

/// The status line of `response`, without its CR LF.
std::string StatusLine(const std::string& response) {
  // Without a CR LF, find gives npos and the whole response comes back, so a failed comparison
  // shows what did arrive.
  return response.substr(0, response.find("\r\n"));
}

/// The value of header `name` in `response`, or "(none)".
std::string HeaderOf(const std::string& response, const std::string& name) {
  // The + 2 keeps the CR LF of the last header, so every value in head has an end to search for.
  // With no blank line, npos + 2 wraps round to 1, one byte is left, and the result is "(none)".
  const std::string head = response.substr(0, response.find("\r\n\r\n") + 2);
  // The CR LF in front and the ": " behind make this match a whole name at the start of a line.
  // The match is case-sensitive and wants exactly one space after the colon; the 4 added below is
  // those two pairs of characters.
  const size_t at = head.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "(none)";
  const size_t start = at + name.size() + 4;
  return head.substr(start, head.find("\r\n", start) - start);
}

std::string BodyOf(const std::string& response) {
  // A response that never reached its blank line gives "", the same as one with an empty body, so
  // callers check the status line as well.
  const size_t end = response.find("\r\n\r\n");
  return end == std::string::npos ? "" : response.substr(end + 4);
}

/// Peak resident memory of process `pid`, in KiB.
long PeakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // VmHWM is the high-water mark the Linux kernel keeps, and it does not fall when memory is
    // given back. The prefix is 6 characters long; stol skips the blanks after it and stops at the
    // unit. -1 means the line was not found.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

class HttpServerTest : public ::testing::Test {
 protected:
  // Both indexes are built afresh for each test, in the directory the server is then started in,
  // under the names passed here.
  void SetUp() override {
    WriteFile(dir_ / "NUVRA.DIC", ReadFile(kFixture));
    ASSERT_EQ(RunProgram(WordixPath(), {"NUVRA.DIC", "WORDIX.DIC"}, dir_.path()).status, 0);
    ASSERT_EQ(RunProgram(HanzixPath(), {"NUVRA.DIC", "HANZIX.DIC"}, dir_.path()).status, 0);
  }

  std::unique_ptr<ServerProcess> Start(std::vector<std::string> args = {}) {
    // The HTTP option goes in front of the test's own arguments. Port 0 lets the system choose a
    // free port, which http_port() then tells, so tests running side by side do not collide.
    args.insert(args.begin(), {"--http", "127.0.0.1:0"});
    auto server = std::make_unique<ServerProcess>(dir_.path(), args);
    EXPECT_GT(server->http_port(), 0) << server->first_line() << server->log();
    return server;
  }

  /// The answer to `request` on a new connection, to its end.
  static std::string Exchange(const ServerProcess& server, const std::string& request) {
    // This reads until the connection ends, not by Content-Length, so a request that wants its
    // answer at once adds "Connection: close", as the probes in the flood test do.
    DictClient client(server.http_port());
    client.Send(request);
    return client.ReadToEnd();
  }

  ScratchDir dir_;
};

// Four requests go over one connection, so each answer has to be read exactly to its end: a byte
// too many or too few would spoil the next status line.
TEST_F(HttpServerTest, KeptAliveConnectionAnswersGetHeadAndRevalidation) {
  auto server = Start();
  DictClient client(server->http_port());
  client.Send("GET /api/v1/en?q=dog&limit=1 HTTP/1.1\r\nHost: t\r\n\r\n");
  const std::string first = client.ReadHttpResponse();
  EXPECT_EQ(StatusLine(first), "HTTP/1.1 200 OK");
  EXPECT_EQ(HeaderOf(first, "Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(
      BodyOf(first).rfind("{\"query\":\"dog\",\"kind\":\"english\",\"results\":[{\"headword\":"
                          "\"狗\",\"reading\":\"gou3\",\"pinyin\":\"gǒu\"",
                          0),
      0u)
      << first;
  // The tag is sent back below just as it came, quotes included, and the 304 must carry the same
  // one.
  const std::string tag = HeaderOf(first, "ETag");
  // HEAD: the same head, no body; the connection goes on.
  client.Send("HEAD /api/v1/en?q=dog&limit=1 HTTP/1.1\r\nHost: t\r\n\r\n");
  // The argument says that no body follows. The head still announces the length of the GET body,
  // and a reader that believed it would wait for bytes that never come.
  const std::string head = client.ReadHttpResponse(true);
  EXPECT_EQ(StatusLine(head), "HTTP/1.1 200 OK");
  EXPECT_EQ(HeaderOf(head, "Content-Length"), std::to_string(BodyOf(first).size()));
  EXPECT_EQ(BodyOf(head), "");
  client.Send("GET /api/v1/en?q=dog&limit=1 HTTP/1.1\r\nHost: t\r\nIf-None-Match: " + tag +
              "\r\n\r\n");
  const std::string again = client.ReadHttpResponse();
  EXPECT_EQ(StatusLine(again), "HTTP/1.1 304 Not Modified");
  EXPECT_EQ(BodyOf(again), "");
  EXPECT_EQ(HeaderOf(again, "ETag"), tag);
  // A client that says so ends the connection after its answer.
  client.Send("GET /healthz HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
  const std::string last = client.ReadToEnd();
  EXPECT_EQ(StatusLine(last), "HTTP/1.1 200 OK");
  EXPECT_EQ(BodyOf(last), "ok\n");
}

// Each case has a connection of its own because the server must end it: after a request whose
// length is in doubt, nobody can tell where the next one starts. The HTTP/1.0 case is no error but
// ends the same way, since that version closes by default.
TEST_F(HttpServerTest, HostileRequestsGetTheirStatusAndTheConnectionEnds) {
  auto server = Start();
  struct Case {
    const char* what;
    std::string request;
    std::string status;
  };
  // Begins with the space after the target and ends after the Host line, so a case adds its header
  // lines directly and then the blank line.
  const std::string host = " HTTP/1.1\r\nHost: t\r\n";
  // In the "body too large" case only the head is sent, so the 413 has to come from the announced
  // length, not from reading the body. The "absurd length" does not fit in 64 bits and must be
  // refused, not wrapped to a small number.
  const Case cases[] = {
      {"both lengths",
       "GET /healthz" + host + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       "HTTP/1.1 400 Bad Request"},
      {"two lengths", "GET /healthz" + host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab",
       "HTTP/1.1 400 Bad Request"},
      {"coding not chunked", "GET /healthz" + host + "Transfer-Encoding: gzip\r\n\r\n",
       "HTTP/1.1 400 Bad Request"},
      {"coding not undone",
       "GET /healthz" + host + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
       "HTTP/1.1 501 Not Implemented"},
      {"no Host", "GET /healthz HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"two Hosts", "GET /healthz" + host + "Host: u\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"absurd length", "GET /healthz" + host + "Content-Length: 99999999999999999999999\r\n\r\n",
       "HTTP/1.1 400 Bad Request"},
      {"body too large", "POST /api/v1/en" + host + "Content-Length: 1000000\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      {"1 MiB header", "GET /healthz" + host + "X-Big: " + std::string(1 << 20, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"many headers",
       "GET /healthz" + host +
           [] {
             std::string h;
             // Lines of 8 to 11 bytes, from "X-0: v" to "X-1999: v" with their CR LF, make 20890
             // bytes in all: many small headers must meet the same refusal as one huge one.
             for (int i = 0; i < 2000; ++i) h += "X-" + std::to_string(i) + ": v\r\n";
             return h;
           }() +
           "\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"20 KiB target", "GET /?q=" + std::string(20000, 'a') + host + "\r\n",
       "HTTP/1.1 414 URI Too Long"},
      {"5 KiB target", "GET /?q=" + std::string(5000, 'a') + host + "\r\n",
       "HTTP/1.1 414 URI Too Long"},
      {"not HTTP", "HELLO THERE\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"HTTP/1.0", "GET /healthz HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK"},
  };
  for (const Case& c : cases) {
    DictClient client(server->http_port());
    client.Send(c.request);
    // The server may refuse before it has taken in all that was sent, as with the 1 MiB header;
    // the status must reach the client even so.
    const std::string response = client.ReadToEnd(seconds(5));
    EXPECT_EQ(StatusLine(response), c.status) << c.what;
    EXPECT_EQ(HeaderOf(response, "Connection"), "close") << c.what;
    EXPECT_TRUE(client.ClosedWithin(seconds(5))) << c.what;
  }
  // The server still serves.
  EXPECT_EQ(StatusLine(
                Exchange(*server, "GET /healthz HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n")),
            "HTTP/1.1 200 OK");
}

// The counterpart of the hostile cases: these requests are wrong in target or method but their
// ends are clear, so the connection stays usable. In HTTP/1.1 the absence of a Connection header
// means it is kept.
TEST_F(HttpServerTest, RequestsThatAreReadAreAnsweredOnTheSameConnection) {
  auto server = Start();
  struct Case {
    std::string target;
    std::string status;
  };
  // %E7 opens a UTF-8 character of three bytes and %E7%94 gives only two, so the query is cut
  // inside a character. %GG and the lone % are not valid escapes. The two climbing paths are
  // simply not found, whether the dots are plain or escaped.
  const Case cases[] = {
      {"/../../etc/passwd", "HTTP/1.1 404 Not Found"},
      {"/%2e%2e/%2e%2e/etc/passwd", "HTTP/1.1 404 Not Found"},
      {"/api/v1/en?q=%E7%94", "HTTP/1.1 400 Bad Request"},
      {"/api/v1/en?q=%GG", "HTTP/1.1 400 Bad Request"},
      {"/?q=%", "HTTP/1.1 400 Bad Request"},
  };
  DictClient client(server->http_port());
  for (const Case& c : cases) {
    client.Send("GET " + c.target + " HTTP/1.1\r\nHost: t\r\n\r\n");
    const std::string response = client.ReadHttpResponse();
    EXPECT_EQ(StatusLine(response), c.status) << c.target;
    EXPECT_EQ(HeaderOf(response, "Connection"), "(none)") << c.target;
  }
  // If the three body bytes were left unread, the next request line would begin "abcGET" and be
  // refused.
  client.Send("PUT /api/v1/en?q=dog HTTP/1.1\r\nHost: t\r\nContent-Length: 3\r\n\r\nabc");
  const std::string put = client.ReadHttpResponse();
  EXPECT_EQ(StatusLine(put), "HTTP/1.1 405 Method Not Allowed");
  EXPECT_EQ(HeaderOf(put, "Allow"), "GET, HEAD, OPTIONS");
  // The body was read as its length said: the next request is understood.
  client.Send("GET /healthz HTTP/1.1\r\nHost: t\r\n\r\n");
  EXPECT_EQ(StatusLine(client.ReadHttpResponse()), "HTTP/1.1 200 OK");
  // Empty lines before a request line, in one read or arriving apart, and
  // a target in absolute form.
  client.Send("\r\n\r\nGET /healthz HTTP/1.1\r\nHost: t\r\n\r\n");
  EXPECT_EQ(BodyOf(client.ReadHttpResponse()), "ok\n");
  // The pauses make it likely that CR and LF reach the server in separate reads, so it has to cope
  // with half an empty line at the end of its buffer.
  client.Send("\r");
  std::this_thread::sleep_for(milliseconds(50));
  client.Send("\n");
  std::this_thread::sleep_for(milliseconds(50));
  client.Send("GET http://t:80/api/v1/en?q=tea&limit=1 HTTP/1.1\r\nHost: t\r\n\r\n");
  const std::string absolute = client.ReadHttpResponse();
  EXPECT_EQ(StatusLine(absolute), "HTTP/1.1 200 OK") << absolute;
  EXPECT_EQ(BodyOf(absolute).rfind("{\"query\":\"tea\"", 0), 0u) << absolute;
}

TEST_F(HttpServerTest, PipelinedFloodIsAnsweredInOrderWhileOthersAreServed) {
  auto server = Start();
  constexpr int kRequests = 3000;
  std::string burst;
  for (int i = 0; i < kRequests; ++i) {
    // Words alternate, dog for even numbers and tea for odd, so an answer lost or moved by one
    // place puts those after it out of step. Each request is 50 bytes, the burst 150000.
    burst += "GET /api/v1/en?q=" + std::string(i % 2 == 0 ? "dog" : "tea") +
             "&limit=1 HTTP/1.1\r\nHost: t\r\n\r\n";
  }
  DictClient flood(server->http_port());
  // Sending needs its own thread: no answer is read until the probes are done, so if the server
  // stops reading meanwhile, Send could block and this thread would never get to the reads that
  // free it.
  std::thread sender([&] { flood.Send(burst); });
  // A probe meanwhile is answered promptly (a coarse bound).
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const std::string probe =
        Exchange(*server, "GET /healthz HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(StatusLine(probe), "HTTP/1.1 200 OK");
    EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(2));
  }
  int in_order = 0;
  for (int i = 0; i < kRequests; ++i) {
    const std::string response = flood.ReadHttpResponse();
    const std::string word = i % 2 == 0 ? "\"query\":\"dog\"" : "\"query\":\"tea\"";
    // Mismatches are counted, not asserted: an ASSERT would return before the join, and destroying
    // a thread that is still joinable ends the whole program.
    if (StatusLine(response) == "HTTP/1.1 200 OK" && response.find(word) != std::string::npos) {
      ++in_order;
    }
  }
  sender.join();
  EXPECT_EQ(in_order, kRequests);
}

TEST_F(HttpServerTest, SlowClientsAreCutOffAndMemoryStaysBounded) {
  auto server = Start({"--idle-timeout", "2"});
  // Taken before any load. As the peak only grows, the difference at the end is what the clients
  // below added to it.
  const long idle = PeakKib(server->pid());
  // A slowloris: a byte of its headers now and then, never the end.
  DictClient slow(server->http_port());
  slow.Send("GET /healthz HTTP/1.1\r\nHost: t\r\n");
  std::atomic<bool> cut{false};
  // A byte every 200 ms stays far inside the 2 second limit, so a limit that started again with
  // each byte would not cut this client off while it drips. The 50 rounds last about 10 seconds,
  // longer than the 8 allowed for the cut.
  std::thread drip([&] {
    for (int i = 0; i < 50 && !cut; ++i) {
      slow.Send("X");
      std::this_thread::sleep_for(milliseconds(200));
    }
  });
  // Many clients with huge headers at once.
  std::vector<std::thread> big;
  for (int i = 0; i < 32; ++i) {
    big.emplace_back([&] {
      Exchange(*server, "GET / HTTP/1.1\r\nX: " + std::string(1 << 20, 'b') + "\r\n\r\n");
    });
  }
  for (std::thread& t : big) t.join();
  // The result also stops the drip thread through the atomic flag. If the client was not cut off,
  // that thread still ends after its 50 rounds, so the join returns either way.
  cut = slow.ClosedWithin(seconds(8));
  drip.join();
  EXPECT_TRUE(cut) << "a client dripping its headers was not cut off";
  EXPECT_EQ(StatusLine(Exchange(*server, "GET /healthz HTTP/1.1\r\nHost: t\r\n\r\n")),
            "HTTP/1.1 200 OK");
  // Each connection holds a bounded buffer, not what its client sends.
  EXPECT_LT(PeakKib(server->pid()) - idle, 64 * 1024) << "idle " << idle << " KiB";
}

TEST_F(HttpServerTest, ClientsBeyondTheLimitAreToldToComeBack) {
  auto server = Start({"--max-clients", "2"});
  DictClient one(server->http_port());
  DictClient two(server->port());
  // Reading the greeting here, and the HTTP answer below, makes sure that the server has taken
  // both connections before the third arrives; otherwise the third might not be the one over the
  // limit.
  ASSERT_EQ(two.ReadLine().substr(0, 4), "220 ");
  // One HTTP connection and one DICT connection fill the limit together.
  one.Send("GET /healthz HTTP/1.1\r\nHost: t\r\n\r\n");
  ASSERT_EQ(StatusLine(one.ReadHttpResponse()), "HTTP/1.1 200 OK");
  const std::string refused = Exchange(*server, "GET /healthz HTTP/1.1\r\nHost: t\r\n\r\n");
  EXPECT_EQ(StatusLine(refused), "HTTP/1.1 503 Service Unavailable");
  EXPECT_EQ(HeaderOf(refused, "Retry-After"), "1");
  EXPECT_NE(BodyOf(refused).find("too many clients"), std::string::npos);
}

// One answered request first makes the connection a kept one, open and idle. The signal must close
// it without waiting for the client, and the server must exit with 0.
TEST_F(HttpServerTest, StopClosesIdleConnectionsAndEnds) {
  auto server = Start();
  DictClient client(server->http_port());
  client.Send("GET /healthz HTTP/1.1\r\nHost: t\r\n\r\n");
  ASSERT_EQ(StatusLine(client.ReadHttpResponse()), "HTTP/1.1 200 OK");
  server->Signal(SIGTERM);
  EXPECT_TRUE(client.ClosedWithin(seconds(5)));
  EXPECT_EQ(server->Wait(seconds(10)), 0) << server->log();
}

TEST_F(HttpServerTest, OffUnlessAsked) {
  // The server is started directly because Start always adds --http. Here a port of 0 means that
  // there is no HTTP listener, and the log must not mention one.
  ServerProcess server(dir_.path(), {});
  ASSERT_TRUE(server.listening());
  EXPECT_EQ(server.http_port(), 0);
  EXPECT_EQ(server.log().find("HTTP"), std::string::npos);
}

}  // namespace
}  // namespace dix::test

#endif  // DIX_LOOKIXD_PATH
