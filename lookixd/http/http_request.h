// A request's head as the HTTP layer judges it, without the socket: what
// the parser read, viewed for Respond, the empty lines a client may send
// before a request line, and the heads HTTP/1.1 has the server refuse.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lookixd/http/http_routes.h"

namespace dix::lookixd {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;

/// The fields of `request` that Respond reads; the views are into it.
WebRequest ViewRequest(const HttpRequest& request);

/// How many bytes at the start of `bytes` are empty lines (CR LF, or a
/// bare LF) that stand before a request line and are to be skipped. A CR
/// at the very end is left: its LF may still come.
size_t EmptyLinesAhead(std::string_view bytes);

/// A head that is refused, and how: its status and message. The
/// connection ends after such an answer.
struct HeadFault {
  int status;
  std::string message;
};

/// Why `request` is refused before it is routed, if it is: an HTTP/1.1
/// request without Host, any with two or with one that names no host;
/// both Content-Length and Transfer-Encoding (400: two servers would read
/// two lengths); a Transfer-Encoding that does not end in chunked (400:
/// no length to read the body by) or that names a coding this server does
/// not undo (501).
std::optional<HeadFault> FaultOfHead(const WebRequest& request);

}  // namespace dix::lookixd
