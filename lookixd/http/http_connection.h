// One HTTP client on its socket: requests read with Boost.Beast's parser
// within limits of size and time, answered by Respond, one at a time and
// in order (so pipelined requests queue in the socket, not in memory),
// over a kept-alive connection until the client or the server ends it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "lookixd/asio.h"
// Beast after Asio's one configuration.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "lookixd/dict/session.h"
#include "lookixd/dictionaries.h"
#include "lookixd/http/http_limits.h"
#include "lookixd/http/http_routes.h"

namespace dix::lookixd {

struct Worker;

/// What the HTTP connections of a server share.
struct HttpEnvironment {
  const DictionarySource* dictionaries = nullptr;
  ServerCounters* counters = nullptr;
  WebOptions web;
  /// The longest wait for a client's next request on a kept-alive
  /// connection, and for a client to take an answer.
  std::chrono::seconds idle_timeout{60};
  /// The longest a request may take to arrive once it has begun (a client
  /// that sends its headers a byte at a time is cut off); at most the idle
  /// timeout.
  std::chrono::seconds request_timeout{10};
};

/// The whole answer to a request that no memory could be had for; made
/// before it is needed, as then nothing more can be.
inline constexpr std::string_view kHttpNoMemory =
    "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\nConnection: close\r\n"
    "Content-Length: 0\r\n\r\n";

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  /// REQUIRES: `socket` belongs to `worker`'s context; called on its thread.
  /// `socket` is taken only once nothing else can fail: a connection that
  /// finds no memory leaves it to the caller, to answer 503 on.
  HttpConnection(Worker& worker, asio::ip::tcp::socket&& socket);
  ~HttpConnection();

  /// Starts reading requests.
  void Start();
  /// The server is stopping: a request being read or answered is answered
  /// (with "Connection: close"); a connection waiting for one closes now.
  void Stop();

 private:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;

  void ReadRequest();
  void OnFirstBytes(const ErrorCode& error, size_t count);
  void ReadRest();
  void ReadHead();
  void OnRead(const ErrorCode& error);
  /// Answers the request read.
  void Answer(const Request& request);
  /// Answers `status` with `message` and closes: the request could not be
  /// read, so nothing after it can be.
  void Refuse(int status, std::string_view message);
  /// Sends kHttpNoMemory if the socket takes it at once, and closes.
  void RefuseForMemory();
  /// Runs `step`; a want of memory in it is answered by RefuseForMemory,
  /// so that no request goes without an answer.
  template <class Step>
  void Guarded(Step step);
  void Send(WebResponse answer, bool head, bool keep_alive);
  void OnWritten(const ErrorCode& error);
  /// Closes after the answer sent, reading what the client still sends
  /// for a moment so that the answer is not lost to a reset.
  void Linger();
  void Discard();
  void Close();

  Worker& worker_;
  const HttpEnvironment& environment_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::string head_;  ///< the answer's head, its room kept from one to the next
  std::string body_;
  size_t skipped_ = 0;    ///< empty lines' bytes skipped before this request
  bool waiting_ = false;  ///< between requests, nothing of the next one read
  bool closing_ = false;  ///< the answer being sent is the last
  bool stopping_ = false;
  bool closed_ = false;
  bool writing_ = false;  ///< an answer is on its way (bytes of it may be out)
};

}  // namespace dix::lookixd
