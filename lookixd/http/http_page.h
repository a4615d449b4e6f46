// The search page: its HTML with the results of a query filled in on the
// server, so that "/?q=dog" reads without JavaScript; the page's script
// asks for the same results (RenderResults) as the user types.
#pragma once

#include <string>
#include <string_view>

#include "lookixd/http/http_search.h"

namespace dix::lookixd {

/// The results `answer` of `request`, as an HTML fragment, with links to
/// the pages of results before and after it.
std::string RenderResults(const SearchRequest& request, const SearchAnswer& answer);

/// A fragment saying that `message` went wrong.
std::string RenderProblem(std::string_view message);

/// The whole page, `query` in its search field and `results` (a fragment
/// from RenderResults or RenderProblem) below it.
std::string RenderPage(std::string_view query, std::string_view results);

/// The page for a request answered with `status` (400, 404, ...), saying
/// `message`, with an empty search field to go on from.
std::string RenderErrorPage(int status, std::string_view message);

/// `text` with &, <, >, " and ' escaped.
std::string HtmlEscape(std::string_view text);

/// `text` percent-encoded for a query parameter.
std::string QueryEncode(std::string_view text);

}  // namespace dix::lookixd
