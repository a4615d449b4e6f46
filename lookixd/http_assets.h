// The files the HTTP server serves from its own binary (made into code by
// the build from lookixd/web/): the search page, its icon and the API's
// description.
#pragma once

#include <string_view>

namespace dix::lookixd {

/// lookixd/web/index.html: the search page, with {{title}}, {{query}} and
/// {{results}} to fill in.
extern const std::string_view kPageHtml;
/// lookixd/web/openapi.json: the OpenAPI 3 description of the API.
extern const std::string_view kOpenApiJson;
/// lookixd/web/favicon.svg: the page's icon (中 on the page's red).
extern const std::string_view kFaviconSvg;

}  // namespace dix::lookixd
