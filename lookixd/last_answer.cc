#include "lookixd/last_answer.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace dix::lookixd {
namespace {

/// The answer, the end of what is sent, and the input dropped; the
/// descriptor left open.
void Answer(int descriptor, std::string_view answer, std::string_view end) {
  iovec parts[2] = {{const_cast<char*>(answer.data()), answer.size()},
                    {const_cast<char*>(end.data()), end.size()}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = 2;
  if (::sendmsg(descriptor, &message, MSG_DONTWAIT | MSG_NOSIGNAL) < 0) return;
  ::shutdown(descriptor, SHUT_WR);
  // What has arrived, and no more than a request's worth: a client that
  // goes on sending is not waited for.
  char discard[4096];
  for (int i = 0; i < 16; ++i) {
    if (::recv(descriptor, discard, sizeof discard, MSG_DONTWAIT) <= 0) break;
  }
}

}  // namespace

void SendLastAnswer(asio::ip::tcp::socket& socket, std::string_view answer, std::string_view end) {
  Answer(socket.native_handle(), answer, end);
  ErrorCode error;
  socket.close(error);
}

void SendLastAnswer(int descriptor, std::string_view answer, std::string_view end) {
  Answer(descriptor, answer, end);
  ::close(descriptor);
}

}  // namespace dix::lookixd
