// Traditional characters in a Chinese query, taken as the simplified ones a
// GB2312 dictionary holds: 電腦 is looked up as 电脑. The conversion is
// OpenCC's "t2s" (Debian libopencc1.1, its data in libopencc-data). It lives
// in the programs that take queries from people, LOOKIX and LOOKIXD, not in
// the reader library, which small devices take without OpenCC's tables
// (about 1 MB and a dictionary library of their own).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dix {

/// The simplified form of the UTF-8 `query`, when the query has no GB2312
/// form as it stands and its t2s conversion has one; none otherwise (a
/// query GB2312 holds, no conversion that helps, or OpenCC or its data
/// missing). Safe from any thread; the first call loads the tables.
std::optional<std::string> SimplifiedQuery(std::string_view query);

}  // namespace dix
