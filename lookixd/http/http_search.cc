#include "lookixd/http/http_search.h"

#include "lookix/simplified_query.h"

namespace dix::lookixd {
namespace {

constexpr const char* kEnglishDatabase = "en-zh";
constexpr const char* kChineseDatabase = "zh-en";
/// The most near spellings offered for a word not found.
constexpr size_t kSuggestions = 5;

size_t Needed(const SearchDatabases& dictionaries, const char* name) {
  const std::optional<size_t> db = DatabaseNamed(dictionaries, name);
  if (!db) throw NotServed(std::string("the database ") + name + " is not served");
  return *db;
}

void FindChinese(const SearchDatabases& dictionaries, const SearchRequest& request,
                 SearchAnswer& answer) {
  const size_t db = Needed(dictionaries, kChineseDatabase);
  // The word and then its compounds, unless one group is asked for.
  const Strategy strategy = request.match == ChineseMatch::kPrefix  ? Strategy::kPrefix
                            : request.match == ChineseMatch::kEqual ? Strategy::kExact
                                                                    : Strategy::kSubstring;
  dictionaries.Lookup(db, strategy, request.query, request.window, answer.entries, answer.more);
}

/// Whether `lookup(window, out, more)`, which gave nothing in `window`,
/// finds any line at all: a page past the last is no query that found
/// nothing.
template <class Lookup>
bool FindsAny(Window window, Lookup lookup) {
  if (window.skip == 0) return false;
  std::vector<Entry> first;
  bool more = false;
  lookup(Window{0, 1}, first, more);
  return !first.empty();
}

void FindEnglish(const SearchDatabases& dictionaries, const SearchRequest& request,
                 SearchAnswer& answer) {
  const size_t db = Needed(dictionaries, kEnglishDatabase);
  const auto english = [&](Window window, std::vector<Entry>& out, bool& more) {
    dictionaries.Lookup(db, Strategy::kExact, request.query, window, out, more);
  };
  english(request.window, answer.entries, answer.more);
  const auto pinyin = [&](Window window, std::vector<Entry>& out, bool& more) {
    dictionaries.LookupPinyin(request.query, window, out, more);
  };
  if (!answer.entries.empty()) {
    // English and pinyin both ("xue", "hao"): a learner may mean either.
    if (request.kind || request.window.skip > 0) return;
    SearchGroup group;
    pinyin(request.window, group.entries, group.more);
    if (!group.entries.empty()) answer.also.push_back(std::move(group));
    return;
  }
  if (FindsAny(request.window, english)) return;
  if (!request.kind) {
    // Letters that are no English the dictionary knows may be pinyin
    // without tones ("dian nao").
    pinyin(request.window, answer.entries, answer.more);
    if (!answer.entries.empty() || FindsAny(request.window, pinyin)) {
      answer.kind = QueryKind::kPinyin;
      return;
    }
  }
  answer.suggestions = dictionaries.Suggest(request.query, kSuggestions);
}

}  // namespace

std::optional<size_t> DatabaseNamed(const SearchDatabases& dictionaries, std::string_view name) {
  const std::vector<Database>& databases = dictionaries.databases();
  for (size_t i = 0; i < databases.size(); ++i) {
    if (databases[i].name == name) return i;
  }
  return std::nullopt;
}

SearchAnswer Search(const SearchDatabases& dictionaries, const SearchRequest& request) {
  SearchAnswer answer;
  answer.kind = request.kind ? *request.kind : KindOf(request.query);
  switch (answer.kind) {
    case QueryKind::kChinese:
      answer.simplified = SimplifiedQuery(request.query);
      FindChinese(dictionaries, request, answer);
      break;
    case QueryKind::kPinyin:
      dictionaries.LookupPinyin(request.query, request.window, answer.entries, answer.more);
      break;
    case QueryKind::kEnglish:
      FindEnglish(dictionaries, request, answer);
      break;
  }
  return answer;
}

const char* MatchName(ChineseMatch match) {
  static constexpr const char* kNames[] = {"", "equal", "prefix", "contains"};
  return kNames[static_cast<int>(match)];
}

}  // namespace dix::lookixd
