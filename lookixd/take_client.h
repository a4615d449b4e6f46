// A client taken from the listening socket by hand rather than by Asio's
// accept: Asio makes the new descriptor a socket of its own before it calls
// back, and when that finds no memory it closes the client unanswered and
// never calls back, so the server would accept no one again. Here the
// bare descriptor is the server's first, and is answered when it cannot
// become a socket.
#pragma once

#include <string_view>

#include "lookixd/asio.h"

namespace dix::lookixd {

enum class Taken {
  kClient,   ///< in the socket
  kNone,     ///< no client waits
  kFailed,   ///< the accept failed (out of descriptors, say)
  kRefused,  ///< no memory (ours or the system's) to make it a socket:
             ///< told so and closed
};

/// Takes a client waiting on `acceptor` (non-blocking) into `socket`, a
/// closed socket of the worker's context. A client that cannot be made a
/// socket is sent `answer` then `end` on its bare descriptor. `error` says
/// why the accept failed.
Taken TakeClient(asio::ip::tcp::acceptor& acceptor, asio::ip::tcp::socket& socket,
                 std::string_view answer, std::string_view end, ErrorCode& error);

}  // namespace dix::lookixd
