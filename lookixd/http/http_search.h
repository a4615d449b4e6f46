// One search, as the JSON API and the search page both answer it: the
// query's kind, the lines found through the same lookups as DICT's
// databases, and suggestions when nothing is found.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lookixd/dictionaries.h"
#include "lookixd/http/http_target.h"

namespace dix::lookixd {

/// How a Chinese query matches headwords. kAuto: as LOOKIX hanzi, the equal
/// ones, then those beginning with the word, then those holding it.
enum class ChineseMatch { kAuto, kEqual, kPrefix, kContains };

struct SearchRequest {
  std::string query;              ///< UTF-8, spaces made single
  std::optional<QueryKind> kind;  ///< none: from what the query is
  ChineseMatch match = ChineseMatch::kAuto;
  Window window;  ///< the page of results wanted
};

/// The lines found when a query is read as another kind than the answer's.
struct SearchGroup {
  QueryKind kind = QueryKind::kPinyin;
  std::vector<Entry> entries;
  bool more = false;  ///< there are lines beyond the first window
};

struct SearchAnswer {
  QueryKind kind = QueryKind::kEnglish;
  std::vector<Entry> entries;
  bool more = false;  ///< there are lines beyond the window
  std::vector<std::string> suggestions;
  /// The Chinese query in simplified characters, when it was looked up so.
  std::optional<std::string> simplified;
  /// The query read as another kind too, as DICT gives en-zh and zh-en
  /// together: letters that are an English word the dictionary knows and
  /// pinyin ("hao") give the pinyin lines here, the English ones above.
  /// Only for the first page, when no kind was asked for.
  std::vector<SearchGroup> also;
};

/// Thrown when the set does not serve the database a query needs.
class NotServed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Answers `request` from `dictionaries`. Throws QueryError, NotServed.
SearchAnswer Search(const SearchDatabases& dictionaries, const SearchRequest& request);

/// The name of `match` in a query ("equal" ...; "" for kAuto).
const char* MatchName(ChineseMatch match);

/// The database named `name` in `dictionaries`, or none.
std::optional<size_t> DatabaseNamed(const SearchDatabases& dictionaries, std::string_view name);

}  // namespace dix::lookixd
