// The files the HTTP server serves from its own binary (made into code by
// the build from lookixd/http/web/): the search page, its icon and the API's
// description.
#pragma once

#include <string_view>

namespace dix::lookixd {

/// lookixd/http/web/index.html: the search page, with {{title}}, {{query}} and
/// {{results}} to fill in.
extern const std::string_view kPageHtml;
/// lookixd/http/web/openapi.json: the OpenAPI 3 description of the API.
extern const std::string_view kOpenApiJson;
/// lookixd/http/web/favicon.svg: the page's icon (中 on the page's red).
extern const std::string_view kFaviconSvg;

}  // namespace dix::lookixd
