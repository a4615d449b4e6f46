// One thread of the server and the connections it runs. A connection lives
// on one worker from accept to close, so its handlers never run at once and
// need no locks.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_set>

#include "lookixd/asio.h"
#include "lookixd/session.h"

namespace dix::lookixd {

class Connection;

struct Worker {
  Worker() : context(1), guard(asio::make_work_guard(context)) {}

  asio::io_context context;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
  std::thread thread;
  /// Every open connection of this worker (touched on its thread only).
  std::unordered_set<Connection*> connections;
  /// Where the connections of this worker read into, one at a time, so that
  /// a connection that waits for its client holds no read buffer.
  char read_buffer[16 * 1024];
  bool stopping = false;
  std::chrono::seconds idle_timeout{60};
  const SessionEnvironment* environment = nullptr;
};

}  // namespace dix::lookixd
