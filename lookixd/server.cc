#include "lookixd/server.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "base/failure.h"
#include "base/format.h"
#include "base/messages.h"
#include "lookixd/asio.h"
#include "lookixd/counted.h"
#include "lookixd/dict/connection.h"
#include "lookixd/http/http_connection.h"
#include "lookixd/http/http_routes.h"
#include "lookixd/last_answer.h"
#include "lookixd/log.h"
#include "lookixd/lookixd_messages.h"
#include "lookixd/take_client.h"

namespace dix::lookixd {
namespace {

/// After a failed accept (out of descriptors, say), the wait before the
/// next, so that the loop does not spin.
constexpr std::chrono::milliseconds kAcceptRetry{100};

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

std::string EndpointText(const asio::ip::tcp::endpoint& endpoint) {
  const std::string address = endpoint.address().to_string();
  const std::string port = std::to_string(endpoint.port());
  return endpoint.address().is_v6() ? "[" + address + "]:" + port : address + ":" + port;
}

/// A client on its way to its worker, counted until its connection counts
/// it (or it is turned away).
struct Arrival {
  std::atomic<int>& in_transit;
  bool done = false;
  void Done() {
    if (!done) --in_transit;
    done = true;
  }
  ~Arrival() { Done(); }
};

}  // namespace

class Server::Impl {
 public:
  Impl(const Options& options, int max_clients, ReloadableDictionaries& dictionaries)
      : options_(options),
        max_clients_(max_clients),
        dictionaries_(dictionaries),
        acceptor_(control_),
        http_acceptor_(control_),
        retry_timer_(control_),
        http_retry_timer_(control_),
        log_timer_(control_),
        signals_(control_, SIGHUP, SIGTERM, SIGINT) {
    environment_.dictionaries = &dictionaries_;
    environment_.counters = &counters_;
    environment_.host = HostName();
    http_environment_.dictionaries = &dictionaries_;
    http_environment_.counters = &counters_;
    http_environment_.web.cors_origins = options.cors_origins;
    http_environment_.idle_timeout = std::chrono::seconds(options.idle_timeout_seconds);
    http_environment_.request_timeout =
        std::min(http_environment_.request_timeout, http_environment_.idle_timeout);
    for (unsigned i = 0; i < WorkerCount(); ++i) {
      workers_.push_back(std::make_unique<Worker>());
      workers_.back()->environment = &environment_;
      workers_.back()->http = &http_environment_;
      workers_.back()->idle_timeout = std::chrono::seconds(options.idle_timeout_seconds);
    }
  }

  /// A start that failed after the workers ran (no port, say) ends them.
  ~Impl() {
    for (auto& worker : workers_) {
      if (!worker->thread.joinable()) continue;
      worker->guard.reset();
      worker->context.stop();
      worker->thread.join();
    }
  }

  int Run() {
    // The threads first: a server that says it listens can answer. Both
    // sockets next: a server that cannot have one says nothing of the
    // other as if it served.
    StartWorkers();
    const std::string dict = Listen(acceptor_, options_.host, options_.port);
    const std::string web =
        options_.http ? Listen(http_acceptor_, options_.http_host, options_.http_port) : "";
    std::printf(msg::kListening, dict.c_str());
    if (options_.http) std::printf(msg::kHttpListening, web.c_str());
    std::fflush(stdout);
    WaitForSignal();
    FlushLogLater();
    Accept(acceptor_, retry_timer_, false);
    if (options_.http) Accept(http_acceptor_, http_retry_timer_, true);
    RunHandlers(control_);
    for (auto& worker : workers_) worker->thread.join();
    FlushLimitedLog(true);
    Log(msg::kStopped);
    return 0;
  }

 private:
  /// Runs `context` until it stops. A handler that fails (out of memory,
  /// say) costs its connection, not the thread and the clients it serves.
  static void RunHandlers(asio::io_context& context) noexcept {
    while (true) {
      try {
        context.run();
        return;
      } catch (const std::exception& error) {
        LogFailure(error.what());
      } catch (...) {
        LogFailure("?");
      }
    }
  }

  /// Logs a failed handler; without memory for the line, its plain text.
  static void LogFailure(const char* what) noexcept {
    try {
      LogLimited(Format(msg::kHandlerFailed, what));
    } catch (...) {
      Log(msg::kNoMemoryLine);
    }
  }

  /// One thread per worker, as many as can be had: a thread whose stack
  /// finds no room leaves its worker out, and none at all ends the start.
  void StartWorkers() {
    size_t started = 0;
    for (; started < workers_.size(); ++started) {
      Worker& worker = *workers_[started];
      try {
        worker.thread = std::thread([&context = worker.context] { RunHandlers(context); });
      } catch (const std::system_error&) {
        break;
      }
    }
    if (started == 0) Fail(dix::msg::kNotEnoughMemory);
    workers_.resize(started);
  }

  /// Writes the counts of lines the log left out, once an interval, so
  /// that a burst's count does not wait for its next line.
  void FlushLogLater() {
    log_timer_.expires_after(RateLimitedLog::kInterval);
    log_timer_.async_wait([this](const ErrorCode& error) {
      if (error || stopping_) return;
      // Armed again first: the wait takes the memory the last one gave
      // back, and a flush or a resumed face that finds none stops nothing.
      FlushLogLater();
      FlushLimitedLog();
      ResumeAccepting();
    });
  }

  /// Opens `acceptor` on `host`:`port`; where it listens.
  std::string Listen(asio::ip::tcp::acceptor& acceptor, const std::string& host, int port) {
    ErrorCode error;
    asio::ip::tcp::resolver resolver(control_);
    const std::string listen = host + ":" + std::to_string(port);
    auto results = resolver.resolve(
        host, std::to_string(port),
        asio::ip::tcp::resolver::passive | asio::ip::tcp::resolver::numeric_service, error);
    if (error || results.empty()) Fail(Format(msg::kCantListen, listen, error.message()));
    const asio::ip::tcp::endpoint endpoint = results.begin()->endpoint();
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    // Clients are taken until none waits (lookixd/take_client.h).
    if (!error) acceptor.non_blocking(true, error);
    if (error) Fail(Format(msg::kCantListen, listen, error.message()));
    const asio::ip::tcp::endpoint bound = acceptor.local_endpoint(error);
    return EndpointText(bound);
  }

  /// Accepts the clients of `acceptor` (HTTP ones when `http`), one worker
  /// after the other; `retry` waits after a failed accept.
  void Accept(asio::ip::tcp::acceptor& acceptor, asio::steady_timer& retry, bool http) {
    acceptor.async_wait(asio::socket_base::wait_read,
                        [this, &acceptor, &retry, http](const ErrorCode& error) {
                          if (stopping_) return;
                          if (error) return AcceptLater(acceptor, retry, http, error);
                          TakeClients(acceptor, retry, http);
                        });
  }

  /// Takes every client that waits, then waits for the next.
  void TakeClients(asio::ip::tcp::acceptor& acceptor, asio::steady_timer& retry, bool http) {
    const std::string_view no_memory = http ? kHttpNoMemory : msg::kUnavailable;
    const std::string_view end = http ? "" : "\r\n";
    for (;;) {
      Worker& worker = *workers_[next_worker_];
      asio::ip::tcp::socket socket(worker.context);
      ErrorCode error;
      switch (TakeClient(acceptor, socket, no_memory, end, error)) {
        case Taken::kNone:
          return AcceptNext(acceptor, retry, http);
        case Taken::kFailed:
          return AcceptLater(acceptor, retry, http, error);
        case Taken::kRefused:
          LogFailure(msg::kNoMemoryForClient);
          continue;
        case Taken::kClient:
          break;
      }
      next_worker_ = (next_worker_ + 1) % workers_.size();
      try {
        if (http) {
          AdmitHttp(worker, socket);
        } else {
          Admit(worker, socket);
        }
      } catch (const std::bad_alloc&) {
        // No memory to hand the client to its worker: it is told here.
        LogFailure(msg::kNoMemoryForClient);
        Refuse(std::move(socket), no_memory, end);
      }
    }
  }

  /// Waits for the next client of `acceptor`. Without the memory for the
  /// wait, the log's next flush tries again: a face never stops for good.
  void AcceptNext(asio::ip::tcp::acceptor& acceptor, asio::steady_timer& retry, bool http) {
    try {
      Accept(acceptor, retry, http);
    } catch (const std::bad_alloc&) {
      paused_[http] = true;
    }
  }

  /// After the accept failed with `failure`, waits a while before the next,
  /// so that the loop does not spin.
  void AcceptLater(asio::ip::tcp::acceptor& acceptor, asio::steady_timer& retry, bool http,
                   const ErrorCode& failure) {
    try {
      retry.expires_after(kAcceptRetry);
      retry.async_wait([this, &acceptor, &retry, http](const ErrorCode& error) {
        if (!error && !stopping_) AcceptNext(acceptor, retry, http);
      });
    } catch (const std::bad_alloc&) {
      paused_[http] = true;
    }
    try {
      LogLimited(Format(msg::kAcceptFailed, failure.message()));
    } catch (const std::bad_alloc&) {
      Log(msg::kNoMemoryLine);
    }
  }

  /// Takes up again the faces that found no memory to wait for clients.
  void ResumeAccepting() {
    if (std::exchange(paused_[false], false)) AcceptNext(acceptor_, retry_timer_, false);
    if (std::exchange(paused_[true], false)) AcceptNext(http_acceptor_, http_retry_timer_, true);
  }

  /// Whether another client may come in; logs a refusal when not.
  bool HasRoom(const asio::ip::tcp::socket& socket) {
    const int open = counters_.connections.load(std::memory_order_relaxed) + in_transit_;
    if (open < max_clients_) return true;
    ErrorCode error;
    const asio::ip::tcp::endpoint peer = socket.remote_endpoint(error);
    LogLimited(Format(msg::kRefused, error ? std::string("?") : peer.address().to_string(),
                      Counted(open, msg::kClients)));
    return false;
  }

  /// Hands `socket` to `worker`. Without the memory for it, throws
  /// std::bad_alloc with `socket` still the caller's, to answer on.
  void AdmitHttp(Worker& worker, asio::ip::tcp::socket& socket) {
    if (!HasRoom(socket)) {
      const WebResponse answer = ErrorResponse(503, "too many clients; try again later");
      return Refuse(std::move(socket),
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + answer.content_type +
                        "\r\nRetry-After: 1\r\nConnection: close\r\n"
                        "Content-Length: " +
                        std::to_string(answer.body.size()) + "\r\n\r\n" + answer.body);
    }
    auto moved = std::make_shared<asio::ip::tcp::socket>(std::move(socket));
    ++in_transit_;
    Post(worker, moved, socket, [this, &worker, socket = moved]() mutable {
      Arrival arrival{in_transit_};
      std::shared_ptr<HttpConnection> connection;
      try {
        connection = std::make_shared<HttpConnection>(worker, std::move(*socket));
      } catch (const std::bad_alloc&) {
        LogFailure(msg::kNoMemoryForClient);
        return Refuse(std::move(*socket), kHttpNoMemory);
      }
      arrival.Done();
      connection->Start();
    });
  }

  /// Likewise for a DICT client.
  void Admit(Worker& worker, asio::ip::tcp::socket& socket) {
    if (!HasRoom(socket)) return Refuse(std::move(socket), msg::kUnavailable, "\r\n");
    const std::string message_id = std::to_string(getpid()) + "." +
                                   std::to_string(++connection_number_) + "." +
                                   std::to_string(std::time(nullptr)) + "@" + environment_.host;
    auto moved = std::make_shared<asio::ip::tcp::socket>(std::move(socket));
    ++in_transit_;
    Post(worker, moved, socket, [this, &worker, message_id, socket = moved]() mutable {
      Arrival arrival{in_transit_};
      std::shared_ptr<Connection> connection;
      try {
        connection = std::make_shared<Connection>(worker, std::move(*socket), message_id);
      } catch (const std::bad_alloc&) {
        LogFailure(msg::kNoMemoryForClient);
        return Refuse(std::move(*socket), msg::kUnavailable, "\r\n");
      }
      arrival.Done();
      connection->Start();
    });
  }

  /// Posts `arrival` to `worker`; if that finds no memory, gives the
  /// socket in `moved` back to `socket` and throws std::bad_alloc.
  template <class Arrive>
  void Post(Worker& worker, const std::shared_ptr<asio::ip::tcp::socket>& moved,
            asio::ip::tcp::socket& socket, Arrive arrival) {
    try {
      asio::post(worker.context, std::move(arrival));
    } catch (const std::bad_alloc&) {
      --in_transit_;
      socket = std::move(*moved);
      throw;
    }
  }

  /// Sends `answer` if the socket takes it at once, and closes.
  void Refuse(asio::ip::tcp::socket socket, std::string_view answer, std::string_view end = "") {
    SendLastAnswer(socket, answer, end);
  }

  void WaitForSignal() {
    signals_.async_wait([this](const ErrorCode& error, int signal) {
      if (error) return;
      if (signal == SIGHUP) {
        Reload();
        return WaitForSignal();
      }
      Stop();
    });
  }

  /// Reloads the set; a reload that fails keeps the old one, and says so
  /// even when it finds no memory for its reason.
  void Reload() noexcept {
    try {
      std::string reason;
      if (dictionaries_.Reload(reason)) {
        Log(msg::kReloaded);
      } else {
        // The reason is the message a start would have failed with.
        const std::string prefix = std::string(msg::kProgramName) + ": ";
        if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
        Log(Format(msg::kReloadFailed, reason));
      }
    } catch (...) {
      Log(msg::kReloadFailedNoMemory);
    }
  }

  void Stop() {
    stopping_ = true;
    Log(Format(msg::kStopping, Counted(counters_.connections.load(), msg::kConnections)));
    ErrorCode error;
    acceptor_.close(error);
    http_acceptor_.close(error);
    retry_timer_.cancel();
    http_retry_timer_.cancel();
    log_timer_.cancel();
    signals_.cancel();
    for (auto& worker : workers_) {
      asio::post(worker->context, [&worker = *worker] {
        worker.stopping = true;
        // Stop may close a connection, which leaves the set.
        std::vector<Connection*> open(worker.connections.begin(), worker.connections.end());
        for (Connection* connection : open) connection->Stop();
        std::vector<HttpConnection*> http(worker.http_connections.begin(),
                                          worker.http_connections.end());
        for (HttpConnection* connection : http) connection->Stop();
        worker.guard.reset();
      });
    }
  }

  const Options& options_;
  const int max_clients_;
  ReloadableDictionaries& dictionaries_;
  ServerCounters counters_;
  SessionEnvironment environment_;
  asio::io_context control_{1};
  HttpEnvironment http_environment_;
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::tcp::acceptor http_acceptor_;
  asio::steady_timer retry_timer_;
  asio::steady_timer http_retry_timer_;
  asio::steady_timer log_timer_;
  asio::signal_set signals_;
  std::vector<std::unique_ptr<Worker>> workers_;
  size_t next_worker_ = 0;
  bool paused_[2] = {false, false};  // DICT's, HTTP's: no memory to wait
  std::atomic<int> in_transit_{0};
  long connection_number_ = 0;
  bool stopping_ = false;
};

Server::Server(const Options& options, int max_clients, ReloadableDictionaries& dictionaries)
    : impl_(std::make_unique<Impl>(options, max_clients, dictionaries)) {}

Server::~Server() = default;

int Server::Run() {
  return impl_->Run();
}

}  // namespace dix::lookixd
