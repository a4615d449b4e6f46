// The head of an answer as the server sends it: its status line and
// headers, written into a buffer the connection keeps, so an answer costs
// no allocation per header.
#pragma once

#include <string>
#include <string_view>

#include "lookixd/http/http_routes.h"

namespace dix::lookixd {

/// Writes to `out` (replacing what it held) the head of `answer` as
/// HTTP/1.1: Server, Date (`date`), Content-Type when the answer has one,
/// X-Content-Type-Options, Referrer-Policy, the answer's own headers,
/// "Connection: close" when `closing`, Content-Length (the body's), and
/// the empty line that ends the head.
void WriteHead(std::string& out, const WebResponse& answer, std::string_view date, bool closing);

}  // namespace dix::lookixd
