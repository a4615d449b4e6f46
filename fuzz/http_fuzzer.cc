// LOOKIXD's HTTP layer on arbitrary client bytes: Beast's request parser
// with the server's limits, fed the bytes as a connection feeds it, and each
// request it gives answered by Respond over made-up databases whose texts
// are what a page and a JSON body must escape (quotes, angle brackets,
// "</script>", control characters).
//
// Promises checked: no crash and no undefined behaviour (the sanitizers);
// every status is one the server documents; 204 and 304 have no body; every
// body is UTF-8, a JSON body is JSON, a results fragment holds no element
// of the query's making and the page no script but its own; no header
// holds a CR or LF (no header can be injected, an Origin echoed included);
// a query text survives the page's own encoding of it in links.
//
// Input: a byte of flags (bit 0 no set loaded, bit 1 any origin allowed,
// bit 2 one origin allowed), then the bytes a client sends.
#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/oracle.h"
#include "lookixd/http/http_assets.h"
#include "lookixd/http/http_limits.h"
#include "lookixd/http/http_page.h"
#include "lookixd/http/http_request.h"
#include "lookixd/http/http_routes.h"
#include "lookixd/http/http_target.h"

namespace {

namespace http = boost::beast::http;
using dix::fuzz::Require;
using dix::lookixd::Database;
using dix::lookixd::Dictionaries;
using dix::lookixd::Entry;
using dix::lookixd::QueryError;
using dix::lookixd::SetFacts;
using dix::lookixd::Strategy;

const char* const kAwkward[] = {"<script>x</script>", "a\"b'c&d", "</b>\x01\x1f", "\xE7\x8B\x97"};

class AwkwardDictionaries : public Dictionaries {
 public:
  AwkwardDictionaries() {
    facts_.header = {kAwkward[0], kAwkward[1]};
    facts_.entries = 3;
    facts_.identity = "fuzz";
  }
  const std::vector<Database>& databases() const override { return databases_; }
  bool Answers(size_t, Strategy) const override { return true; }
  dix::lookixd::Definition Define(size_t, std::string_view) const override { return {}; }
  void Match(size_t, Strategy, std::string_view, std::vector<std::string>&) const override {}
  std::vector<std::string> Info(size_t) const override { return {}; }
  void Lookup(size_t, Strategy, std::string_view word, dix::lookixd::Window window,
              std::vector<Entry>& out, bool& more) const override {
    Entries(word, window, out, more);
  }
  void LookupPinyin(std::string_view word, dix::lookixd::Window window, std::vector<Entry>& out,
                    bool& more) const override {
    Entries(word, window, out, more);
  }
  std::vector<std::string> Suggest(std::string_view word, size_t most) const override {
    std::vector<std::string> out(kAwkward, kAwkward + 4);
    out.emplace_back(word);
    out.resize(std::min(out.size(), most));
    return out;
  }
  const SetFacts& facts() const override { return facts_; }

 private:
  /// As many entries as `word` has bytes, of which the first four are
  /// made.
  static void Entries(std::string_view word, dix::lookixd::Window window, std::vector<Entry>& out,
                      bool& more) {
    if (word == "err") throw QueryError("made-up read error");
    more = word.size() > window.skip + window.limit;
    for (size_t i = window.skip; i < std::min<size_t>(window.skip + window.limit, 4); ++i) {
      Entry& entry = out.emplace_back();
      entry.offset = static_cast<uint32_t>(i);
      entry.match = "equal";
      entry.headword = kAwkward[i];
      entry.reading = std::string(word) + "3";
      entry.senses = {kAwkward[(i + 1) % 4], std::string(word)};
    }
  }

  std::vector<Database> databases_ = {{"en-zh", "English"}, {"zh-en", "Chinese"}};
  SetFacts facts_;
};

class Source : public dix::lookixd::DictionarySource {
 public:
  explicit Source(bool loaded) {
    if (loaded) dictionaries_ = std::make_shared<AwkwardDictionaries>();
  }
  std::shared_ptr<const Dictionaries> Current() const override { return dictionaries_; }

 private:
  std::shared_ptr<const Dictionaries> dictionaries_;
};

/// Whether `text` from `at` on starts with one JSON value; moves `at` past it.
bool JsonValue(std::string_view text, size_t& at, int depth = 0);

void Spaces(std::string_view text, size_t& at) {
  while (at < text.size() &&
         (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r')) {
    ++at;
  }
}

bool JsonString(std::string_view text, size_t& at) {
  if (at >= text.size() || text[at] != '"') return false;
  for (++at; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '"') return ++at, true;
    if (c < 0x20) return false;
    if (c == '\\') {
      if (++at >= text.size()) return false;
      if (text[at] == 'u') {
        for (int i = 0; i < 4; ++i) {
          if (++at >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at]))) {
            return false;
          }
        }
      } else if (std::string_view("\"\\/bfnrt").find(text[at]) == std::string_view::npos) {
        return false;
      }
    }
  }
  return false;
}

bool JsonValue(std::string_view text, size_t& at, int depth) {
  Spaces(text, at);
  if (at >= text.size() || depth > 32) return false;
  const char c = text[at];
  if (c == '"') return JsonString(text, at);
  if (c == '{' || c == '[') {
    const char close = c == '{' ? '}' : ']';
    ++at;
    Spaces(text, at);
    if (at < text.size() && text[at] == close) return ++at, true;
    while (true) {
      if (c == '{') {
        Spaces(text, at);
        if (!JsonString(text, at)) return false;
        Spaces(text, at);
        if (at >= text.size() || text[at++] != ':') return false;
      }
      if (!JsonValue(text, at, depth + 1)) return false;
      Spaces(text, at);
      if (at >= text.size()) return false;
      if (text[at] == close) return ++at, true;
      if (text[at++] != ',') return false;
    }
  }
  for (std::string_view word : {"true", "false", "null"}) {
    if (text.substr(at, word.size()) == word) return at += word.size(), true;
  }
  const size_t start = at;
  if (at < text.size() && text[at] == '-') ++at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  return at > start && std::isdigit(static_cast<unsigned char>(text[at - 1]));
}

bool IsJson(std::string_view text) {
  size_t at = 0;
  if (!JsonValue(text, at)) return false;
  Spaces(text, at);
  return at == text.size();
}

size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

void CheckResponse(const dix::lookixd::WebRequest& request,
                   const dix::lookixd::WebResponse& response) {
  static const int kStatuses[] = {200, 204, 304, 400, 404, 405, 500, 501, 503};
  Require(
      std::find(std::begin(kStatuses), std::end(kStatuses), response.status) != std::end(kStatuses),
      "a status the server does not document", std::to_string(response.status));
  if (response.status == 204 || response.status == 304) {
    Require(response.body.empty(), "a body with 204 or 304");
  }
  Require(dix::IsUtf8(response.body), "a body that is not UTF-8");
  for (const auto& [name, value] : response.headers) {
    Require((name + value).find_first_of("\r\n") == std::string::npos, "a CR or LF in a header",
            name + ": " + value);
  }
  const std::string_view type = response.content_type;
  if (type.substr(0, 16) == "application/json") {
    Require(IsJson(response.body), "a JSON body that is not JSON", response.body.substr(0, 200));
  }
  if (type.substr(0, 9) == "text/html") {
    // The made-up texts hold "<script>"; escaped, none is left but the
    // page's own, and no "</b>" of theirs either.
    const size_t own = Count(dix::lookixd::kPageHtml, "<script");
    const bool page = response.body.find("<html") != std::string::npos;
    Require(Count(response.body, "<script") == (page ? own : 0), "a script in the page",
            std::string(request.target));
    Require(response.body.find("</b>") == std::string::npos, "markup of a text in the page");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dix::fuzz::FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  Source source((flags & 1) == 0);
  dix::lookixd::WebOptions options;
  if (flags & 2) options.cors_origins.push_back("*");
  if (flags & 4) options.cors_origins.push_back("https://a.example");
  const std::string bytes = input.Bytes(size);

  std::string_view rest = bytes;
  for (int requests = 0; requests < 1000 && !rest.empty(); ++requests) {
    // Empty lines before a request line are skipped, as the connection does.
    rest.remove_prefix(dix::lookixd::EmptyLinesAhead(rest));
    if (rest.empty()) break;
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(dix::lookixd::kHttpHeaderLimit));
    parser.body_limit(dix::lookixd::kHttpBodyLimit);
    parser.eager(true);
    boost::beast::error_code error;
    // The bytes arrive in pieces, as reads deliver them: what the parser
    // has not taken waits for the next piece.
    size_t used = 0;
    size_t arrived = 0;
    while (!parser.is_done()) {
      const bool all = arrived == rest.size();
      arrived = std::min(rest.size(), arrived + 1 + (arrived % 5) * 97);
      const size_t taken =
          parser.put(boost::asio::buffer(rest.data() + used, arrived - used), error);
      used += taken;
      if (error == http::error::need_more) {
        if (all) break;
        error = {};
      } else if (error || (all && taken == 0)) {
        break;
      }
    }
    if (error || !parser.is_done()) break;
    const dix::lookixd::WebRequest request = dix::lookixd::ViewRequest(parser.get());
    const dix::lookixd::WebResponse response = dix::lookixd::Respond(request, source, options);
    CheckResponse(request, response);
    rest.remove_prefix(used);
    // The connection ends after a refused head.
    if (response.close) break;
  }

  // A query decoded from the input, as a link of the page encodes it, reads
  // back the same.
  if (const std::optional<dix::lookixd::Target> target =
          dix::lookixd::ParseTarget("/?" + bytes.substr(0, 300))) {
    if (const std::string* q = target->Find("q")) {
      const std::optional<dix::lookixd::Target> again =
          dix::lookixd::ParseTarget("/?q=" + dix::lookixd::QueryEncode(*q));
      Require(again && again->Find("q") && *again->Find("q") == *q,
              "a query that its link encoding changes", *q);
    }
  }
  return 0;
}
