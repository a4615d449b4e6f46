// What the protocol layer asks of the dictionary files: a set of databases
// opened together, never changed once open, so that one query sees one
// version of the files. Every call may run on many threads at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "reader/entry_json.h"

namespace dix::lookixd {

class LineMemo;

/// How MATCH compares: the strategies clients name, and kDefault ("."),
/// which each database answers in its own way: en-zh with the word and its
/// near spellings, zh-en with the headword or, for pinyin, the reading.
enum class Strategy { kExact, kPrefix, kSubstring, kLev, kPinyin, kDefault };
/// The strategies clients name (all but kDefault).
inline constexpr int kStrategyCount = 5;

struct Database {
  std::string name;
  std::string description;
};

/// A dictionary line found, its parts in UTF-8.
struct Entry : reader::TextEntry {
  /// The line's JSON as the set keeps it (SearchDatabases::line_json), when
  /// the lookup was asked to give that alone; its parts are then empty.
  std::optional<std::string_view> json;
};

/// The part of a lookup's lines that is wanted: `limit` lines after the
/// first `skip`, a page of them.
struct Window {
  size_t skip = 0;
  size_t limit = 20;
  /// A line whose JSON the set keeps comes as that JSON alone (Entry::json):
  /// an answer written in JSON needs no more, and its parts cost time.
  bool kept_json_alone = false;
};

/// What is known of a set as a whole.
struct SetFacts {
  /// The dictionary's header lines, in UTF-8, without the "#" that makes
  /// them comments (its title and licence).
  std::vector<std::string> header;
  long entries = 0;  ///< its entry lines
  std::chrono::system_clock::time_point loaded;
  /// Differs between sets of different bytes; the same for the same bytes
  /// opened twice.
  std::string identity;
};

/// The lines DEFINE gives, in UTF-8; none when it finds nothing. Views,
/// not copies: an answer is written from the lines a set keeps (valid while
/// the set is) or from those `owner` keeps alive.
struct Definition {
  std::vector<std::string_view> lines;
  std::shared_ptr<const void> owner;
};

/// A dictionary file that could not be read in the middle of a query.
class QueryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What the DICT face asks of a set.
class DictDatabases {
 public:
  virtual ~DictDatabases() = default;

  /// The databases, in the order "!" searches them.
  virtual const std::vector<Database>& databases() const = 0;
  /// Whether database `db` answers MATCH with `strategy`.
  virtual bool Answers(size_t db, Strategy strategy) const = 0;
  /// The definitions of `word` in database `db`: the dictionary lines, in
  /// UTF-8; in zh-en, a word that is no hanzi but pinyin finds the lines of
  /// that reading. Throws QueryError.
  virtual Definition Define(size_t db, std::string_view word) const = 0;
  /// Appends to `out` the words of database `db` that match `word` by
  /// `strategy`, each once, in UTF-8; in zh-en, exact and prefix take a
  /// word that is no hanzi but pinyin by its reading, as Define does.
  /// REQUIRES: Answers(db, strategy). Throws QueryError.
  virtual void Match(size_t db, Strategy strategy, std::string_view word,
                     std::vector<std::string>& out) const = 0;
  /// The lines SHOW INFO gives for database `db`.
  virtual std::vector<std::string> Info(size_t db) const = 0;
};

/// What the search face (the JSON API and the page) asks of a set.
class SearchDatabases {
 public:
  virtual ~SearchDatabases() = default;

  /// The databases, as DictDatabases names them.
  virtual const std::vector<Database>& databases() const = 0;
  /// Appends to `out` the lines in `window` of those of database `db` that
  /// match `word` by `strategy` (ranked as Define gives them, and for zh-en
  /// the headwords equal, then prefixed, then holding the word); `more`
  /// tells whether others follow. Throws QueryError.
  virtual void Lookup(size_t db, Strategy strategy, std::string_view word, Window window,
                      std::vector<Entry>& out, bool& more) const = 0;
  /// Appends to `out` the lines in `window` of the entry lines whose
  /// reading is the pinyin `query` (tone numbers, marks or none; "equal"),
  /// then of those whose reading begins with it ("prefix"), as the reader
  /// library ranks them; `more` as Lookup. Nothing when `query` is no
  /// pinyin. Throws QueryError.
  virtual void LookupPinyin(std::string_view query, Window window, std::vector<Entry>& out,
                            bool& more) const = 0;
  /// Up to `most` keywords of en-zh one edit away from the English word
  /// `word`, those more lines hold first; none for what is no single word.
  virtual std::vector<std::string> Suggest(std::string_view word, size_t most) const = 0;
  /// The set's facts.
  virtual const SetFacts& facts() const = 0;
  /// Where the JSON of each line found is kept for the set's life, made
  /// the first time it is written; none when the set keeps none.
  virtual LineMemo* line_json() const { return nullptr; }
};

/// A set as a server serves it: to both faces, from the same lookups.
class Dictionaries : public DictDatabases, public SearchDatabases {
 public:
  const std::vector<Database>& databases() const override = 0;
};

/// A set whose search face finds nothing, no lines and no suggestions: a
/// server's set without an index, and sets made for the DICT face alone.
class WithoutSearch : public Dictionaries {
 public:
  void Lookup(size_t, Strategy, std::string_view, Window, std::vector<Entry>&,
              bool& more) const final {
    more = false;
  }
  void LookupPinyin(std::string_view, Window, std::vector<Entry>&, bool& more) const final {
    more = false;
  }
  std::vector<std::string> Suggest(std::string_view, size_t) const final { return {}; }
};

/// Where a session takes the files each command is answered from: the
/// newest set opened. A command keeps its set to the end of its answer.
class DictionarySource {
 public:
  virtual ~DictionarySource() = default;
  virtual std::shared_ptr<const Dictionaries> Current() const = 0;
};

}  // namespace dix::lookixd
