// The network side of LOOKIXD: the listening socket, the workers that run
// the connections, the refusal of clients beyond the limit, and the
// signals (SIGHUP reopens the files, SIGTERM and SIGINT stop the server
// once the answers in flight are sent).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lookixd/dict/session.h"
#include "lookixd/options.h"
#include "lookixd/reload.h"
#include "lookixd/worker.h"

namespace dix::lookixd {

class Server {
 public:
  /// Serves `dictionaries` as `options` say, with `max_clients` clients at
  /// most (what the open-file limit allows).
  Server(const Options& options, int max_clients, ReloadableDictionaries& dictionaries);
  ~Server();

  /// Listens, prints the listening line, and serves until SIGTERM or
  /// SIGINT. Returns the exit status; a socket that cannot be had throws
  /// Failure.
  int Run();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dix::lookixd
