#include "lookixd/http/http_request.h"

#include <algorithm>
#include <cctype>

#include "index_format/lower_case.h"

namespace dix::lookixd {
namespace {

namespace http = boost::beast::http;

std::string_view View(boost::beast::string_view text) {
  return std::string_view(text.data(), text.size());
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

/// Whether `host` is a uri-host with an optional port: the characters of a
/// name, an IPv4 or a bracketed IPv6 address (empty is allowed: a target
/// without an authority).
bool IsHostValue(std::string_view host) {
  constexpr std::string_view kOthers = "-._~!$&'()*+,;=%:[]";
  return std::all_of(host.begin(), host.end(), [&](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || kOthers.find(c) != std::string_view::npos;
  });
}

/// The fault of a Transfer-Encoding value (its lines joined by commas).
std::optional<HeadFault> FaultOfCodings(std::string_view codings) {
  std::string_view last;
  std::string unknown;
  bool chunked_before = false;
  while (!codings.empty()) {
    const size_t comma = codings.find(',');
    std::string_view item = codings.substr(0, comma);
    codings = comma == std::string_view::npos ? std::string_view() : codings.substr(comma + 1);
    // A coding's parameters (";q=...") do not change what it is.
    item = Trimmed(item.substr(0, item.find(';')));
    if (item.empty()) continue;
    if (SameIgnoringAsciiCase(last, "chunked")) chunked_before = true;
    if (!SameIgnoringAsciiCase(item, "chunked") && unknown.empty()) unknown = item;
    last = item;
  }
  if (!SameIgnoringAsciiCase(last, "chunked")) {
    return HeadFault{400, "the request's Transfer-Encoding is not chunked"};
  }
  if (chunked_before) return HeadFault{400, "the request's body is chunked more than once"};
  if (!unknown.empty()) {
    // Named when it is a token, which a message may quote as it is.
    constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
    const bool token = std::all_of(unknown.begin(), unknown.end(), [&](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) ||
             kTokenMarks.find(c) != std::string_view::npos;
    });
    return HeadFault{501, "the request's body is coded " + (token ? unknown : "otherwise") +
                              ", and the server undoes no transfer coding but chunked"};
  }
  return std::nullopt;
}

}  // namespace

WebRequest ViewRequest(const HttpRequest& request) {
  WebRequest web;
  web.method = View(request.method_string());
  web.target = View(request.target());
  web.if_none_match = View(request[http::field::if_none_match]);
  web.origin = View(request[http::field::origin]);
  web.accept = View(request[http::field::accept]);
  web.version = static_cast<int>(request.version());
  web.hosts = request.count(http::field::host);
  web.host = View(request[http::field::host]);
  web.content_length = request.count(http::field::content_length) > 0;
  const auto codings = request.equal_range(http::field::transfer_encoding);
  for (auto field = codings.first; field != codings.second; ++field) {
    if (!web.transfer_encoding.empty()) web.transfer_encoding += ',';
    web.transfer_encoding += View(field->value());
  }
  web.has_transfer_encoding = codings.first != codings.second;
  return web;
}

size_t EmptyLinesAhead(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] == '\n') {
      ++at;
    } else if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
      at += 2;
    } else {
      break;
    }
  }
  return at;
}

std::optional<HeadFault> FaultOfHead(const WebRequest& request) {
  if (request.hosts == 0 && request.version >= 11) {
    return HeadFault{400, "an HTTP/1.1 request must name its host (Host)"};
  }
  if (request.hosts > 1) return HeadFault{400, "the request has more than one Host"};
  if (!IsHostValue(request.host)) return HeadFault{400, "the request's Host is not a host"};
  if (request.has_transfer_encoding) {
    // A length both counted and chunked is read two ways by two servers:
    // never guess which.
    if (request.content_length) {
      return HeadFault{400, "the request has both Content-Length and Transfer-Encoding"};
    }
    return FaultOfCodings(request.transfer_encoding);
  }
  return std::nullopt;
}

}  // namespace dix::lookixd
