/*
 * Builds an answer's head by appending to the caller's string, which is emptied first, and ends it
 * with the blank line that parts head from body. Names and values go out as given, so neither may
 * hold a CR or LF.
 */
#include "lookixd/http/http_head.h"

#include <boost/beast/http/status.hpp>

#include "reader/dixread.h"

namespace dix::lookixd {
namespace {

void AppendField(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += ": ";
  out += value;
  out += "\r\n";
}

}  // namespace

void WriteHead(std::string& out, const WebResponse& answer, std::string_view date, bool closing) {
  namespace http = boost::beast::http;
  out.clear();
  out += "HTTP/1.1 ";
  out += std::to_string(answer.status);
  out.push_back(' ');
  const auto reason = http::obsolete_reason(static_cast<http::status>(answer.status));
  out.append(reason.data(), reason.size());
  out += "\r\n";
  out += "Server: LOOKIXD/";
  out += dix_version();
  out += "\r\n";
  AppendField(out, "Date", date);
  if (!answer.content_type.empty()) AppendField(out, "Content-Type", answer.content_type);
  AppendField(out, "X-Content-Type-Options", "nosniff");
  AppendField(out, "Referrer-Policy", "no-referrer");
  for (const auto& [name, value] : answer.headers) AppendField(out, name, value);
  if (closing) AppendField(out, "Connection", "close");
  out += "Content-Length: ";
  // Counted from the body as it stands here, so the head must be written before the body is moved
  // out or cleared for HEAD.
  out += std::to_string(answer.body.size());
  out += "\r\n\r\n";
}

}  // namespace dix::lookixd
