/*
 * Checks that WriteHead produces byte for byte the response head that Boost.Beast would serialize
 * for the same answer. BeastHead builds the reference from a WebResponse, a date and the closing
 * flag, and the test compares the two for several statuses, each with the connection kept open and
 * closed. One string is reused for all the heads, so the result must not depend on what it held
 * before.
 */
#include "lookixd/http/http_head.h"

#include <gtest/gtest.h>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <sstream>
#include <string>

#include "reader/dixread.h"

namespace dix::lookixd {
namespace {

/// The head Beast's own serializer writes for `answer`, the server's
/// headers set as they were before the head was written by hand.
std::string BeastHead(const WebResponse& answer, std::string_view date, bool closing) {
  namespace http = boost::beast::http;
  http::response<http::string_body> response(static_cast<http::status>(answer.status), 11);
  response.set(http::field::server, std::string("LOOKIXD/") + dix_version());
  response.set(http::field::date, std::string(date));
  if (!answer.content_type.empty()) response.set(http::field::content_type, answer.content_type);
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Referrer-Policy", "no-referrer");
  // insert adds a field even when its name is already there, where set would replace it.
  for (const auto& [name, value] : answer.headers) response.insert(name, value);
  response.keep_alive(!closing);
  response.body() = answer.body;
  // Derives Content-Length from the body, so the body must be set first.
  response.prepare_payload();
  std::ostringstream out;
  out << response.base();
  return out.str();
}

TEST(HttpHeadTest, HeadsAreTheBytesBeastWrites) {
  const std::string date = "Mon, 04 Jan 2027 23:40:00 GMT";
  const WebResponse answers[] = {
      {200,
       "application/json; charset=utf-8",
       "{\"query\":\"dog\"}\n",
       {{"ETag", "\"0123456789ABCDEF\""}, {"Cache-Control", "public, max-age=60"}}},
      {204, "", "", {{"Allow", "GET, HEAD, OPTIONS"}, {"Access-Control-Max-Age", "86400"}}},
      {304, "", "", {{"ETag", "\"00\""}}},
      {404, "text/html; charset=utf-8", "<p>no</p>", {{"Vary", "Origin"}}},
      {431, "application/json; charset=utf-8", "{}", {}},
      {503, "application/json; charset=utf-8", std::string(70000, 'x'), {}},
  };
  // Starts non-empty so that a WriteHead that appended instead of replacing would fail at once.
  std::string head = "what an earlier answer left";
  for (const WebResponse& answer : answers) {
    for (bool closing : {false, true}) {
      WriteHead(head, answer, date, closing);
      EXPECT_EQ(head, BeastHead(answer, date, closing)) << answer.status << " " << closing;
    }
  }
}

}  // namespace
}  // namespace dix::lookixd
