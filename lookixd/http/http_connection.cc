#include "lookixd/http/http_connection.h"

#include <array>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <ctime>
#include <new>

#include "lookixd/http/http_head.h"
#include "lookixd/http/http_request.h"
#include "lookixd/last_answer.h"
#include "lookixd/worker.h"

namespace dix::lookixd {
namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;

/// Bytes asked of the socket at a time while a request is read.
constexpr size_t kReadChunk = 4096;
/// How long a closing connection reads what its client still sends.
constexpr std::chrono::seconds kLinger{2};

/// The Date header's text for now (IMF-fixdate); written once a second by
/// each thread, not for every answer.
std::string_view HttpDate() {
  thread_local std::time_t written = -1;
  thread_local char text[64];
  thread_local size_t size = 0;
  const std::time_t now = std::time(nullptr);
  if (now != written) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    size = std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    written = now;
  }
  return std::string_view(text, size);
}

}  // namespace

HttpConnection::HttpConnection(Worker& worker, asio::ip::tcp::socket&& socket)
    : worker_(worker),
      environment_(*worker.http),
      stream_(worker.context),
      buffer_(kHttpHeaderLimit + kHttpBodyLimit + kReadChunk) {
  worker_.http_connections.insert(this);
  stream_.socket() = std::move(socket);
  environment_.counters->connections.fetch_add(1, std::memory_order_relaxed);
}

HttpConnection::~HttpConnection() {
  // A handler that failed (no memory inside Beast's parser or Asio's
  // operations, out of reach of Guarded) drops the last reference to the
  // connection: its client still learns why, unless an answer was begun.
  if (!closed_ && !writing_) SendLastAnswer(stream_.socket(), kHttpNoMemory);
  worker_.http_connections.erase(this);
  environment_.counters->connections.fetch_sub(1, std::memory_order_relaxed);
}

template <class Step>
void HttpConnection::Guarded(Step step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    RefuseForMemory();
  }
}

void HttpConnection::Start() {
  ErrorCode error;
  stream_.socket().set_option(asio::ip::tcp::no_delay(true), error);
  if (worker_.stopping) return Close();
  Guarded([this] { ReadRequest(); });
}

void HttpConnection::Stop() {
  stopping_ = true;
  if (waiting_) Close();
}

void HttpConnection::ReadRequest() {
  if (closed_) return;
  if (stopping_) return Close();
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(kHttpHeaderLimit));
  parser_->body_limit(kHttpBodyLimit);
  if (buffer_.size() > 0) return ReadRest();
  // Between requests: the idle timeout, and no request begun.
  waiting_ = true;
  stream_.expires_after(environment_.idle_timeout);
  stream_.async_read_some(buffer_.prepare(kReadChunk),
                          [self = shared_from_this()](const ErrorCode& error, size_t count) {
                            self->Guarded([&] { self->OnFirstBytes(error, count); });
                          });
}

void HttpConnection::OnFirstBytes(const ErrorCode& error, size_t count) {
  waiting_ = false;
  if (error || closed_) return Close();
  buffer_.commit(count);
  ReadRest();
}

void HttpConnection::ReadRest() {
  stream_.expires_after(environment_.request_timeout);
  skipped_ = 0;
  ReadHead();
}

void HttpConnection::ReadHead() {
  // Empty lines before a request line are skipped (a client may end its
  // last body with an extra CR LF), within the limit of a head's size.
  const std::string_view bytes(static_cast<const char*>(buffer_.data().data()), buffer_.size());
  const size_t empty = EmptyLinesAhead(bytes);
  buffer_.consume(empty);
  skipped_ += empty;
  if (skipped_ > kHttpHeaderLimit) return Refuse(400, "the request has too many empty lines");
  if (buffer_.size() == 0 || (buffer_.size() == 1 && bytes[empty] == '\r')) {
    // Nothing of the request line yet (the deadline set runs on).
    stream_.async_read_some(buffer_.prepare(kReadChunk),
                            [self = shared_from_this()](const ErrorCode& error, size_t count) {
                              if (error || self->closed_) return self->Close();
                              self->buffer_.commit(count);
                              self->Guarded([&] { self->ReadHead(); });
                            });
    return;
  }
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](const ErrorCode& error, size_t) {
                     self->Guarded([&] { self->OnRead(error); });
                   });
}

void HttpConnection::RefuseForMemory() {
  if (closed_) return;
  SendLastAnswer(stream_.socket(), kHttpNoMemory);
  Close();
}

void HttpConnection::OnRead(const ErrorCode& error) {
  if (closed_) return;
  if (error == http::error::header_limit) {
    // The parser takes the request line as soon as it is whole: a request
    // without a target by now has a request line too long.
    if (parser_->get().target().empty()) return Refuse(414, "the request target is too long");
    return Refuse(431, "the request's headers are too large");
  }
  if (error == http::error::body_limit) return Refuse(413, "the request's body is too large");
  if (error == http::error::end_of_stream || error == beast::error::timeout ||
      error == asio::error::eof || error == asio::error::connection_reset ||
      error == asio::error::operation_aborted) {
    return Close();
  }
  if (error) return Refuse(400, std::string("the request cannot be read: ") + error.message());
  const Request& request = parser_->get();
  if (request.target().size() > kHttpTargetLimit) {
    return Refuse(414, "the request target is too long");
  }
  Answer(request);
}

void HttpConnection::Answer(const Request& request) {
  const bool head = request.method() == http::verb::head;
  const WebRequest web = ViewRequest(request);
  WebResponse answer;
  try {
    answer = Respond(web, *environment_.dictionaries, environment_.web);
  } catch (const std::bad_alloc&) {
    answer = ErrorResponse(503, "the server is short of memory");
  }
  const bool keep_alive = request.keep_alive() && request.version() >= 11 && !answer.close;
  Send(std::move(answer), head, keep_alive);
}

void HttpConnection::Refuse(int status, std::string_view message) {
  Send(ErrorResponse(status, message), false, false);
}

void HttpConnection::Send(WebResponse answer, bool head, bool keep_alive) {
  closing_ = !keep_alive || stopping_;
  WriteHead(head_, answer, HttpDate(), closing_);
  body_ = std::move(answer.body);
  // HEAD: the headers of the GET, Content-Length included, and no body.
  if (head) body_.clear();
  stream_.expires_after(environment_.idle_timeout);
  writing_ = true;
  const std::array<asio::const_buffer, 2> bytes{asio::buffer(head_), asio::buffer(body_)};
  asio::async_write(stream_, bytes, [self = shared_from_this()](const ErrorCode& error, size_t) {
    self->Guarded([&] { self->OnWritten(error); });
  });
}

void HttpConnection::OnWritten(const ErrorCode& error) {
  writing_ = false;
  if (error || closed_) return Close();
  if (closing_) return Linger();
  // Drop what the parser consumed; a pipelined request may follow.
  ReadRequest();
}

void HttpConnection::Linger() {
  ErrorCode ignored;
  stream_.socket().shutdown(asio::socket_base::shutdown_send, ignored);
  // One deadline for the whole discard: a client that goes on sending is
  // cut off all the same.
  stream_.expires_after(kLinger);
  Discard();
}

void HttpConnection::Discard() {
  buffer_.clear();
  stream_.async_read_some(buffer_.prepare(kReadChunk),
                          [self = shared_from_this()](const ErrorCode& error, size_t) {
                            if (error) return self->Close();
                            self->Discard();
                          });
}

void HttpConnection::Close() {
  if (closed_) return;
  closed_ = true;
  ErrorCode ignored;
  stream_.socket().shutdown(asio::socket_base::shutdown_both, ignored);
  stream_.close();
}

}  // namespace dix::lookixd
