// An HTTP connection whose handler runs out of memory where no step of its
// own can catch it (in Beast's parser, as the rest of a request's head
// arrives) still answers its client, as every want of memory does: 503,
// never a connection closed without a word. So does a client accepted
// when there is no memory to make it a socket of the server's.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "lookixd/asio.h"
#include "lookixd/http/http_connection.h"
#include "lookixd/lookixd_messages.h"
#include "lookixd/take_client.h"
#include "lookixd/worker.h"
#include "tests/under_asan.h"

namespace dix::lookixd {
namespace {

/// Where the blocks go, so that the compiler cannot leave the calls out.
void* volatile taken;

/// Takes every byte the heap can still give, down to the smallest blocks.
void ExhaustMemory() {
  struct rlimit limit;
  ::getrlimit(RLIMIT_AS, &limit);
  // Bounded, so that the machine's memory is not what runs out.
  struct rlimit bounded = {static_cast<rlim_t>(1) << 34, limit.rlim_max};
  ::setrlimit(RLIMIT_AS, &bounded);
  for (size_t size = static_cast<size_t>(1) << 30; size > 8192; size /= 2) {
    for (void* block = std::malloc(size); block != nullptr; block = std::malloc(size)) {
      taken = block;
    }
  }
  // Every size class, and the blocks freed into each.
  for (size_t size = 8192; size > 0; --size) {
    for (void* block = std::malloc(size); block != nullptr; block = std::malloc(size)) {
      taken = block;
    }
  }
}

/// Writes `text` whole to `fd`.
bool WriteAll(int fd, const std::string& text) {
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

/// What arrives on `fd` until it closes or 10 seconds pass.
std::string ReadAll(int fd) {
  std::string got;
  char chunk[4096];
  for (;;) {
    struct pollfd ready = {fd, POLLIN, 0};
    if (::poll(&ready, 1, 10000) <= 0) break;
    const ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count <= 0) break;
    got.append(chunk, static_cast<size_t>(count));
  }
  return got;
}

/// The server's side, in a child process: one connection, its handlers
/// run as the server's workers run them (a failed one is dropped). The
/// heap is exhausted once the first part of the request has been read.
[[noreturn]] void Serve(int control, asio::ip::tcp::acceptor& acceptor, Worker& worker) {
  ServerCounters counters;
  HttpEnvironment environment;
  environment.counters = &counters;
  worker.http = &environment;
  asio::ip::tcp::socket socket(worker.context);
  ErrorCode error;
  acceptor.accept(socket, error);
  if (error) ::_exit(3);
  std::make_shared<HttpConnection>(worker, std::move(socket))->Start();
  worker.guard.reset();
  // The request line is there (sent before the go): the connection reads
  // it and waits for the rest.
  char go;
  if (::read(control, &go, 1) != 1) ::_exit(4);
  while (worker.context.poll() > 0) {
  }
  ExhaustMemory();
  if (!WriteAll(control, "x")) ::_exit(5);
  for (;;) {
    try {
      worker.context.run();
      ::_exit(0);
    } catch (const std::bad_alloc&) {
    }
  }
}

/// Runs `serve(end)`, which does not return, in a child process, `end`
/// being one end of a socket pair; `control` is the other. The child, or
/// -1.
template <class Serve>
pid_t InChild(int& control, Serve serve) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    serve(ends[1]);
  }
  ::close(ends[1]);
  control = ends[0];
  return child;
}

/// A connected client of `port` on loopback, or -1.
int Connect(unsigned short port) {
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (client >= 0 &&
      ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(client);
    return -1;
  }
  return client;
}

TEST(ConnectionWithoutMemoryTest, AHandlerThatFindsNoMemoryInTheParserStillAnswers503) {
#ifdef DIX_UNDER_ASAN
  GTEST_SKIP() << "the sanitizers' allocators do not give out memory to the last byte";
#endif
  Worker worker;
  asio::ip::tcp::acceptor acceptor(worker.context, {asio::ip::make_address("127.0.0.1"), 0});
  const unsigned short port = acceptor.local_endpoint().port();
  int control = -1;
  const pid_t child = InChild(control, [&](int end) { Serve(end, acceptor, worker); });
  ASSERT_GE(child, 0);
  acceptor.close();

  const int client = Connect(port);
  ASSERT_GE(client, 0);
  ASSERT_TRUE(WriteAll(client, "GET /api/v1/info HTTP/1.1\r\n"));
  ASSERT_TRUE(WriteAll(control, "x"));
  char ready;
  ASSERT_EQ(::read(control, &ready, 1), 1);
  ASSERT_TRUE(WriteAll(client, "Host: t\r\nAccept: */*\r\nUser-Agent: test\r\n\r\n"));
  const std::string answer = ReadAll(client);
  ::close(client);
  ::close(control);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(answer.substr(0, 34), "HTTP/1.1 503 Service Unavailable\r\n") << answer;
}

/// The server's side of a client that arrives with its request when the
/// heap is exhausted, in a child process: taken, it cannot be registered
/// as a socket, and is answered `answer` and `end` on its descriptor.
/// Exits 0 when it was refused so.
[[noreturn]] void TakeWithoutMemory(int control, asio::ip::tcp::acceptor& acceptor,
                                    std::string_view answer, std::string_view end) {
  asio::io_context context;
  // The context's services are made while there is memory; a socket of its
  // own is what is left to register.
  asio::ip::tcp::socket socket(context);
  ErrorCode error;
  acceptor.non_blocking(true, error);
  char go;
  if (error || ::read(control, &go, 1) != 1) ::_exit(3);
  ExhaustMemory();
  try {
    ::_exit(TakeClient(acceptor, socket, answer, end, error) == Taken::kRefused ? 0 : 4);
  } catch (const std::bad_alloc&) {
    ::_exit(5);
  }
}

struct Face {
  const char* name;
  std::string request;
  std::string_view answer;
  std::string_view end;
};

TEST(ConnectionWithoutMemoryTest, AClientTakenWithoutMemoryForItsSocketIsAnsweredOnItsDescriptor) {
#ifdef DIX_UNDER_ASAN
  GTEST_SKIP() << "the sanitizers' allocators do not give out memory to the last byte";
#endif
  const Face faces[] = {
      {"HTTP", "GET /api/v1/info HTTP/1.1\r\nHost: t\r\n\r\n", kHttpNoMemory, ""},
      {"DICT", "DEFINE * word\r\n", msg::kUnavailable, "\r\n"},
  };
  for (const Face& face : faces) {
    asio::io_context context;
    asio::ip::tcp::acceptor acceptor(context, {asio::ip::make_address("127.0.0.1"), 0});
    const unsigned short port = acceptor.local_endpoint().port();
    int control = -1;
    const pid_t child =
        InChild(control, [&](int end) { TakeWithoutMemory(end, acceptor, face.answer, face.end); });
    ASSERT_GE(child, 0) << face.name;
    acceptor.close();
    // The request is there before the client is taken: a close over it
    // unread would reset the connection.
    const int client = Connect(port);
    ASSERT_GE(client, 0) << face.name;
    ASSERT_TRUE(WriteAll(client, face.request)) << face.name;
    ASSERT_TRUE(WriteAll(control, "x")) << face.name;
    const std::string answer = ReadAll(client);
    ::close(client);
    ::close(control);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << face.name << ": " << status;
    EXPECT_EQ(answer, std::string(face.answer) + std::string(face.end)) << face.name;
  }
}

}  // namespace
}  // namespace dix::lookixd
