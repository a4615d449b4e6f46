#include "lookixd/last_answer.h"

#include <array>

namespace dix::lookixd {

void SendLastAnswer(asio::ip::tcp::socket& socket, std::string_view answer, std::string_view end) {
  ErrorCode error;
  socket.non_blocking(true, error);
  const std::array<asio::const_buffer, 2> parts{asio::buffer(answer), asio::buffer(end)};
  socket.write_some(parts, error);
  socket.shutdown(asio::socket_base::shutdown_send, error);
  // What has arrived, and no more than a request's worth: a client that
  // goes on sending is not waited for.
  char discard[4096];
  for (int i = 0; i < 16 && !error; ++i) {
    if (socket.read_some(asio::buffer(discard), error) == 0) break;
  }
  socket.close(error);
}

}  // namespace dix::lookixd
