#include "lookixd/take_client.h"

#include <sys/socket.h>

#include <cerrno>
#include <new>

#include "lookixd/last_answer.h"

namespace dix::lookixd {

Taken TakeClient(asio::ip::tcp::acceptor& acceptor, asio::ip::tcp::socket& socket,
                 std::string_view answer, std::string_view end, ErrorCode& error) {
  error.clear();
  int descriptor;
  do {
    descriptor = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
    // A client that left before it was taken: the next one.
  } while (descriptor < 0 && (errno == EINTR || errno == ECONNABORTED || errno == EPROTO));
  if (descriptor < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Taken::kNone;
    error.assign(errno, boost::system::system_category());
    return Taken::kFailed;
  }
  try {
    ErrorCode unknown;  // then the family the socket is told matters not
    socket.assign(acceptor.local_endpoint(unknown).protocol(), descriptor, error);
    if (!error) return Taken::kClient;
  } catch (const std::bad_alloc&) {
  }
  error.clear();
  SendLastAnswer(descriptor, answer, end);
  return Taken::kRefused;
}

}  // namespace dix::lookixd
