// The HTTP server's answers, without the socket: a request's method,
// target and the headers that matter in, a whole response out. Tests and
// the fuzz harness call Respond directly.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lookixd/dictionaries.h"

namespace dix::lookixd {

struct WebOptions {
  /// Origins allowed to read answers from scripts on other sites; "*" is
  /// any. None: cross-origin reads stay forbidden.
  std::vector<std::string> cors_origins;
};

struct WebRequest {
  std::string_view method;
  std::string_view target;
  std::string_view if_none_match;  ///< the header, or empty
  std::string_view origin;         ///< the header, or empty
  std::string_view accept{};       ///< the header, or empty
  int version = 11;                ///< 10 for HTTP/1.0, 11 for HTTP/1.1
  size_t hosts = 1;                ///< how many Host lines the head has
  std::string_view host{};         ///< the first one's value
  bool content_length = false;     ///< whether the head has Content-Length
  bool has_transfer_encoding = false;
  std::string transfer_encoding{};  ///< its Transfer-Encoding lines, joined by ","
};

struct WebResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool close = false;  ///< the connection ends after this answer
};

/// The answer to `request` from the set `source` serves now. A HEAD gets
/// the headers a GET would (the caller sends no body). An error is JSON,
/// but for a browser (it accepts text/html) outside /api/ it is the page
/// saying what went wrong. A head HTTP/1.1
/// refuses (see FaultOfHead) gets its refusal, with `close` set.
WebResponse Respond(const WebRequest& request, const DictionarySource& source,
                    const WebOptions& options);

/// The answer to a request that could not be read: `status` (400, 405,
/// 413, 414, 431, 503, ...) with a JSON error saying `message`.
WebResponse ErrorResponse(int status, std::string_view message);

}  // namespace dix::lookixd
