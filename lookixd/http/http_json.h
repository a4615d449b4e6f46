// The JSON bodies of the HTTP API.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lookixd/dictionaries.h"
#include "lookixd/http/http_search.h"

namespace dix::lookixd {

/// The version in the API's paths ("/api/v1/...").
inline constexpr const char* kApiVersion = "v1";

/// {"query":...,"kind":...,"results":[...],"more":...,"suggestions":[...]},
/// with "simplified" and "also":[{"kind":...,"results":[...],"more":...}]
/// when the answer has them; each line's JSON taken from `lines`, or made
/// and kept there (when not null).
std::string SearchJson(std::string_view query, const SearchAnswer& answer, LineMemo* lines);

/// {"query":...,"suggestions":[...]}
std::string SuggestionsJson(std::string_view query, const std::vector<std::string>& words);

/// The set's title, licence, entries, load time and databases.
std::string InfoJson(const SearchDatabases& dictionaries);

/// {"error":{"status":...,"message":...}}
std::string ErrorJson(int status, std::string_view message);

/// `time` as RFC 3339 in UTC ("2026-12-25T07:30:00Z").
std::string Rfc3339(std::chrono::system_clock::time_point time);

}  // namespace dix::lookixd
