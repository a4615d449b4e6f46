// One thread of the server and the connections it runs. A connection lives
// on one worker from accept to close, so its handlers never run at once and
// need no locks.
#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_set>

#include "lookixd/asio.h"
#include "lookixd/dict/session.h"

namespace dix::lookixd {

class Connection;
class HttpConnection;
struct HttpEnvironment;

struct Worker {
  Worker() : context(1), guard(asio::make_work_guard(context)) {}

  asio::io_context context;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
  std::thread thread;
  /// Every open connection of this worker (touched on its thread only).
  std::unordered_set<Connection*> connections;
  /// Every open HTTP connection of this worker (likewise).
  std::unordered_set<HttpConnection*> http_connections;
  bool stopping = false;
  std::chrono::seconds idle_timeout{60};
  const SessionEnvironment* environment = nullptr;
  const HttpEnvironment* http = nullptr;
};

/// How many workers the server runs: one per core, up to 16.
inline unsigned WorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, 16u);
}

}  // namespace dix::lookixd
