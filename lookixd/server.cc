#include "lookixd/server.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "common/failure.h"
#include "common/format.h"
#include "lookixd/asio.h"
#include "lookixd/connection.h"
#include "lookixd/log.h"
#include "lookixd/lookixd_messages.h"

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

unsigned WorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, 16u);
}

}  // namespace

class Server::Impl {
 public:
  Impl(const Options& options, int max_clients, ReloadableDictionaries& dictionaries)
      : options_(options),
        max_clients_(max_clients),
        dictionaries_(dictionaries),
        acceptor_(control_),
        retry_timer_(control_),
        signals_(control_, SIGHUP, SIGTERM, SIGINT) {
    environment_.dictionaries = &dictionaries_;
    environment_.counters = &counters_;
    environment_.host = HostName();
    for (unsigned i = 0; i < WorkerCount(); ++i) {
      workers_.push_back(std::make_unique<Worker>());
      workers_.back()->environment = &environment_;
      workers_.back()->idle_timeout = std::chrono::seconds(options.idle_timeout_seconds);
    }
  }

  int Run() {
    Listen();
    for (auto& worker : workers_) {
      worker->thread = std::thread([&context = worker->context] {
        // A handler that fails (out of memory, say) costs its connection,
        // not the worker and the clients it serves.
        while (true) {
          try {
            context.run();
            return;
          } catch (const std::exception& error) {
            Log(Format(msg::kHandlerFailed, error.what()));
          }
        }
      });
    }
    WaitForSignal();
    Accept();
    control_.run();
    for (auto& worker : workers_) worker->thread.join();
    Log(msg::kStopped);
    return 0;
  }

 private:
  void Listen() {
    ErrorCode error;
    asio::ip::tcp::resolver resolver(control_);
    const std::string listen = options_.host + ":" + std::to_string(options_.port);
    auto results = resolver.resolve(
        options_.host, std::to_string(options_.port),
        asio::ip::tcp::resolver::passive | asio::ip::tcp::resolver::numeric_service, error);
    if (error || results.empty()) Fail(Format(msg::kCantListen, listen, error.message()));
    const asio::ip::tcp::endpoint endpoint = results.begin()->endpoint();
    acceptor_.open(endpoint.protocol(), error);
    if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (error) Fail(Format(msg::kCantListen, listen, error.message()));
    const asio::ip::tcp::endpoint bound = acceptor_.local_endpoint(error);
    std::printf(msg::kListening, EndpointText(bound).c_str());
    std::fflush(stdout);
  }

  void Accept() {
    Worker& worker = *workers_[next_worker_];
    next_worker_ = (next_worker_ + 1) % workers_.size();
    acceptor_.async_accept(worker.context,
                           [this, &worker](const ErrorCode& error, asio::ip::tcp::socket socket) {
                             if (stopping_) return;
                             if (error) {
                               Log(Format(msg::kAcceptFailed, error.message()));
                               retry_timer_.expires_after(kAcceptRetry);
                               retry_timer_.async_wait([this](const ErrorCode& error) {
                                 if (!error && !stopping_) Accept();
                               });
                               return;
                             }
                             Admit(worker, std::move(socket));
                             Accept();
                           });
  }

  void Admit(Worker& worker, asio::ip::tcp::socket socket) {
    const int open = counters_.connections.load(std::memory_order_relaxed) + in_transit_;
    if (open >= max_clients_) return Refuse(std::move(socket), open);
    const std::string message_id = std::to_string(getpid()) + "." +
                                   std::to_string(++connection_number_) + "." +
                                   std::to_string(std::time(nullptr)) + "@" + environment_.host;
    ++in_transit_;
    asio::post(worker.context,
               [this, &worker, message_id,
                socket = std::make_shared<asio::ip::tcp::socket>(std::move(socket))]() mutable {
                 auto connection =
                     std::make_shared<Connection>(worker, std::move(*socket), message_id);
                 --in_transit_;
                 connection->Start();
               });
  }

  void Refuse(asio::ip::tcp::socket socket, int open) {
    ErrorCode error;
    const asio::ip::tcp::endpoint peer = socket.remote_endpoint(error);
    Log(Format(msg::kRefused, error ? std::string("?") : peer.address().to_string(), open));
    socket.non_blocking(true, error);
    const std::string line = std::string(msg::kUnavailable) + "\r\n";
    socket.write_some(asio::buffer(line), error);
    socket.shutdown(asio::socket_base::shutdown_both, error);
    socket.close(error);
  }

  void WaitForSignal() {
    signals_.async_wait([this](const ErrorCode& error, int signal) {
      if (error) return;
      if (signal == SIGHUP) {
        std::string reason;
        if (dictionaries_.Reload(reason)) {
          Log(msg::kReloaded);
        } else {
          // The reason is the message a start would have failed with.
          const std::string prefix = std::string(msg::kProgramName) + ": ";
          if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
          Log(Format(msg::kReloadFailed, reason));
        }
        return WaitForSignal();
      }
      Stop();
    });
  }

  void Stop() {
    stopping_ = true;
    Log(Format(msg::kStopping, counters_.connections.load()));
    ErrorCode error;
    acceptor_.close(error);
    retry_timer_.cancel();
    signals_.cancel();
    for (auto& worker : workers_) {
      asio::post(worker->context, [&worker = *worker] {
        worker.stopping = true;
        // Stop may close a connection, which leaves the set.
        std::vector<Connection*> open(worker.connections.begin(), worker.connections.end());
        for (Connection* connection : open) connection->Stop();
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
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer retry_timer_;
  asio::signal_set signals_;
  std::vector<std::unique_ptr<Worker>> workers_;
  size_t next_worker_ = 0;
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
