#include "lookixd/http/http_routes.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "base/format.h"
#include "lookixd/http/http_assets.h"
#include "lookixd/http/http_json.h"
#include "lookixd/http/http_page.h"
#include "lookixd/http/http_request.h"
#include "lookixd/http/http_search.h"
#include "lookixd/http/http_target.h"
#include "reader/dixread.h"

namespace dix::lookixd {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kSvg = "image/svg+xml; charset=utf-8";
constexpr const char* kAllow = "GET, HEAD, OPTIONS";
/// Answers change only when the set is reloaded; a minute of caching, then
/// a cheap revalidation by ETag.
constexpr const char* kCacheable = "public, max-age=60";
constexpr size_t kDefaultLimit = 20;
constexpr long kMostLimit = 200;
/// No lookup finds more lines than a dictionary can have bytes.
constexpr long kMostOffset = 16777215;
/// The page allows nothing from elsewhere: its style and script are its own.
constexpr const char* kPagePolicy =
    "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
    "connect-src 'self'; img-src 'self' data:; form-action 'self'; base-uri 'none'; "
    "frame-ancestors 'none'";

/// A request that is answered with an error: its status and message.
struct Refusal {
  int status;
  std::string message;
};

uint64_t Fnv1a(std::string_view text, uint64_t hash = 14695981039346656037ull) {
  for (char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return hash;
}

/// The entity tag of every answer from `dictionaries`: the set's files and
/// what this program makes of them.
std::string EntityTag(const SearchDatabases& dictionaries) {
  static const uint64_t program =
      Fnv1a(kFaviconSvg, Fnv1a(kOpenApiJson, Fnv1a(kPageHtml, Fnv1a(dix_version()))));
  const uint64_t hash = Fnv1a(dictionaries.facts().identity, program);
  std::string tag = "\"";
  AppendFormat(tag, "%08X%08X",
               {static_cast<long long>(hash >> 32), static_cast<long long>(hash & 0xFFFFFFFF)});
  return tag + "\"";
}

/// Whether an If-None-Match header value names `tag` (weak comparison).
bool Matches(std::string_view header, std::string_view tag) {
  while (!header.empty()) {
    const size_t comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (item.substr(0, 2) == "W/") item.remove_prefix(2);
    if (item == "*" || item == tag) return true;
  }
  return false;
}

/// The whole number parameter `name` of `target`, from `least` to `most`;
/// `fallback` when it is not given.
size_t ParseNumber(const Target& target, const char* name, size_t fallback, long least, long most) {
  const std::string* text = target.Find(name);
  if (text == nullptr) return fallback;
  long value = 0;
  const bool digits =
      !text->empty() && text->size() <= 9 &&
      std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) value = std::stol(*text);
  if (!digits || value < least || value > most) {
    throw Refusal{400, Format("%s must be a whole number from %ld to %ld", name, least, most)};
  }
  return static_cast<size_t>(value);
}

size_t ParseLimit(const Target& target) {
  return ParseNumber(target, "limit", kDefaultLimit, 1, kMostLimit);
}

ChineseMatch ParseMatch(const Target& target, ChineseMatch fallback) {
  const std::string* text = target.Find("match");
  if (text == nullptr || text->empty()) return fallback;
  if (*text == "equal") return ChineseMatch::kEqual;
  if (*text == "prefix") return ChineseMatch::kPrefix;
  if (*text == "contains") return ChineseMatch::kContains;
  throw Refusal{400, "match must be equal, prefix or contains"};
}

/// The query text of `target`: required unless `optional`.
std::string ParseQuery(const Target& target, bool optional) {
  const std::string* text = target.Find("q");
  std::string query = text == nullptr ? std::string() : NormalSpaces(*text);
  if (query.empty() && !optional) throw Refusal{400, "the query (q) is missing or empty"};
  if (query.size() > kMaxQueryBytes) {
    throw Refusal{400,
                  Format("the query is longer than %ld bytes", static_cast<long>(kMaxQueryBytes))};
  }
  return query;
}

/// The kind parameter of `target`: none when it is not given.
std::optional<QueryKind> ParseKind(const Target& target) {
  const std::string* text = target.Find("kind");
  if (text == nullptr || text->empty()) return std::nullopt;
  for (QueryKind kind : {QueryKind::kEnglish, QueryKind::kChinese, QueryKind::kPinyin}) {
    if (*text == KindName(kind)) return kind;
  }
  throw Refusal{400, "kind must be english, chinese or pinyin"};
}

/// The search `target` asks for; `kind` is the route's, if it has one,
/// else the kind parameter's.
SearchRequest ParseSearch(const Target& target, std::optional<QueryKind> kind, bool optional) {
  SearchRequest request;
  request.query = ParseQuery(target, optional);
  request.kind = kind ? kind : ParseKind(target);
  request.match = ParseMatch(target, kind ? ChineseMatch::kEqual : ChineseMatch::kAuto);
  request.window.skip = ParseNumber(target, "offset", 0, 0, kMostOffset);
  request.window.limit = ParseLimit(target);
  return request;
}

WebResponse Json(std::string body) {
  WebResponse response;
  response.content_type = kJson;
  response.body = std::move(body);
  return response;
}

/// The page, with the results of its query when it has one.
WebResponse Page(const Target& target, const SearchDatabases& dictionaries, bool fragment) {
  WebResponse response;
  response.content_type = kHtml;
  std::string query;
  std::string results;
  try {
    const SearchRequest request = ParseSearch(target, std::nullopt, true);
    query = request.query;
    if (!query.empty()) results = RenderResults(request, Search(dictionaries, request));
  } catch (const Refusal& refusal) {
    response.status = refusal.status;
    results = RenderProblem(refusal.message);
  }
  response.body = fragment ? results : RenderPage(query, results);
  response.headers.emplace_back("Content-Security-Policy", kPagePolicy);
  return response;
}

/// The answer of a route that reads the set.
WebResponse Route(const Target& target, const SearchDatabases& dictionaries) {
  const std::string& path = target.path;
  if (path == "/") return Page(target, dictionaries, false);
  if (path == "/results") return Page(target, dictionaries, true);
  const std::string api = std::string("/api/") + kApiVersion + "/";
  if (path == "/openapi.json" || path == api + "openapi.json") {
    return Json(std::string(kOpenApiJson));
  }
  // Browsers ask for /favicon.ico whatever the page links; both get the
  // one icon, which they read by its type.
  if (path == "/favicon.svg" || path == "/favicon.ico") {
    WebResponse response;
    response.content_type = kSvg;
    response.body = kFaviconSvg;
    return response;
  }
  if (path == api + "info") return Json(InfoJson(dictionaries));
  if (path == api + "suggest") {
    const std::string query = ParseQuery(target, false);
    return Json(SuggestionsJson(query, dictionaries.Suggest(query, ParseLimit(target))));
  }
  const std::pair<const char*, std::optional<QueryKind>> searches[] = {
      {"search", std::nullopt},
      {"en", QueryKind::kEnglish},
      {"zh", QueryKind::kChinese},
      {"pinyin", QueryKind::kPinyin},
  };
  for (const auto& [name, kind] : searches) {
    if (path != api + name) continue;
    SearchRequest request = ParseSearch(target, kind, false);
    request.window.kept_json_alone = true;  // SearchJson writes nothing else
    return Json(SearchJson(request.query, Search(dictionaries, request), dictionaries.line_json()));
  }
  throw Refusal{404, "no such resource: " + path};
}

void AllowOrigin(const WebRequest& request, const WebOptions& options, WebResponse& response) {
  if (options.cors_origins.empty()) return;
  response.headers.emplace_back("Vary", "Origin");
  if (request.origin.empty()) return;
  for (const std::string& allowed : options.cors_origins) {
    if (allowed == "*" || allowed == request.origin) {
      response.headers.emplace_back("Access-Control-Allow-Origin",
                                    allowed == "*" ? "*" : std::string(request.origin));
      response.headers.emplace_back("Access-Control-Expose-Headers", "ETag");
      return;
    }
  }
}

}  // namespace

WebResponse ErrorResponse(int status, std::string_view message) {
  WebResponse response = Json(ErrorJson(status, message));
  response.status = status;
  response.headers.emplace_back("Cache-Control", "no-store");
  if (status == 405) response.headers.emplace_back("Allow", kAllow);
  return response;
}

namespace {

/// Whether `accept` (an Accept header) names HTML, as a browser's does
/// when it goes to an address.
bool AcceptsHtml(std::string_view accept) {
  return accept.find("text/html") != std::string_view::npos;
}

/// The error answer `status` saying `message` to `request`: JSON, or for a
/// browser outside the API the page saying it.
WebResponse Refused(const WebRequest& request, int status, std::string_view message) {
  WebResponse response = ErrorResponse(status, message);
  const std::string_view target = request.target;
  const bool api = target.rfind("/api/", 0) == 0 || target.rfind("/openapi.json", 0) == 0;
  if (!api && AcceptsHtml(request.accept)) {
    response.content_type = kHtml;
    response.body = RenderErrorPage(status, message);
    response.headers.emplace_back("Content-Security-Policy", kPagePolicy);
  }
  return response;
}

}  // namespace

WebResponse Respond(const WebRequest& request, const DictionarySource& source,
                    const WebOptions& options) {
  if (std::optional<HeadFault> fault = FaultOfHead(request)) {
    WebResponse response = Refused(request, fault->status, fault->message);
    response.close = true;
    return response;
  }
  WebResponse response;
  if (request.method == "OPTIONS") {
    response.status = 204;
    response.headers.emplace_back("Allow", kAllow);
    response.headers.emplace_back("Access-Control-Allow-Methods", kAllow);
    response.headers.emplace_back("Access-Control-Max-Age", "86400");
    // A script that revalidates sends If-None-Match, which needs leave.
    response.headers.emplace_back("Access-Control-Allow-Headers", "If-None-Match");
    AllowOrigin(request, options, response);
    return response;
  }
  if (request.method != "GET" && request.method != "HEAD") {
    response = Refused(request, 405, "only GET, HEAD and OPTIONS are answered");
    AllowOrigin(request, options, response);
    return response;
  }
  std::string fault;
  const std::optional<Target> target = ParseTarget(request.target, &fault);
  if (!target) {
    response = Refused(request, 400, fault);
  } else if (const std::shared_ptr<const Dictionaries> set = source.Current(); set == nullptr) {
    response = Refused(request, 503, "no dictionary set is loaded");
  } else if (target->path == "/healthz") {
    response.content_type = kText;
    response.body = "ok\n";
    response.headers.emplace_back("Cache-Control", "no-store");
  } else {
    try {
      const std::string tag = EntityTag(*set);
      if (!request.if_none_match.empty() && Matches(request.if_none_match, tag)) {
        // Only a route that exists answers 200, and so 304.
        response = Route(*target, *set);
        if (response.status == 200) response = WebResponse{304, "", "", {}};
      } else {
        response = Route(*target, *set);
      }
      if (response.status == 200 || response.status == 304) {
        response.headers.emplace_back("ETag", tag);
        response.headers.emplace_back("Cache-Control", kCacheable);
      } else {
        response.headers.emplace_back("Cache-Control", "no-store");
      }
    } catch (const Refusal& refusal) {
      response = Refused(request, refusal.status, refusal.message);
    } catch (const NotServed& error) {
      response = Refused(request, 404, error.what());
    } catch (const QueryError& error) {
      response = Refused(request, 500,
                         std::string("the dictionary files could not be read: ") + error.what());
    }
  }
  AllowOrigin(request, options, response);
  return response;
}

}  // namespace dix::lookixd
