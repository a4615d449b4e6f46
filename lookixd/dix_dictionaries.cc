#include "lookixd/dix_dictionaries.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "base/beside.h"
#include "base/failure.h"
#include "base/format.h"
#include "base/input_file.h"
#include "base/memory_file.h"
#include "base/memory_limit.h"
#include "base/messages.h"
#include "index_format/entry_lines.h"
#include "index_format/lookup_headword.h"
#include "lookix/simplified_query.h"
#include "lookixd/answer_cache.h"
#include "lookixd/counted.h"
#include "lookixd/line_memo.h"
#include "lookixd/log.h"
#include "lookixd/lookixd_messages.h"
#include "lookixd/set_check.h"
#include "lookixd/set_files.h"
#include "lookixd/thread_shard.h"
#include "reader/dixread.h"
#include "reader/dixread_files.h"
#include "reader/entry_fields.h"
#include "reader/lookup.h"
#include "reader/text_conversion.h"
#include "reader/tone_marks.h"

namespace dix::lookixd {
namespace {

constexpr const char* kEnglish = "en-zh";
constexpr const char* kChinese = "zh-en";

using reader::WithoutLineEnd;

/// `text` from the dictionary's GB2312 in UTF-8. Throws QueryError when
/// it cannot be converted: GB2312 bytes given for UTF-8 would be a wrong
/// answer.
std::string ToUtf8(std::string_view text) {
  std::string out(text.size() * 3 / 2 + 1, '\0');
  size_t written = 0;
  if (dix_to_utf8(text.data(), text.size(), out.data(), out.size(), &written) != DIX_OK) {
    throw QueryError(msg::kNoConversion);
  }
  out.resize(written);
  return out;
}

/// `text` from UTF-8 in GB2312; false when it has no GB2312 form. Throws
/// QueryError when nothing can be converted: the word may well be there.
bool ToGb2312(std::string_view text, std::string& out) {
  out.assign(text.size() + 1, '\0');
  size_t written = 0;
  if (dix_to_gb2312(text.data(), text.size(), out.data(), out.size(), &written) != DIX_OK) {
    if (!reader::HaveGb2312()) throw QueryError(msg::kNoConversion);
    return false;
  }
  out.resize(written);
  return true;
}

/// A dictionary line as a definition shows it, in UTF-8: the headword, its
/// reading in tone marks between brackets, then its senses apart by "; ".
/// A line that is not of that form is shown as it stands.
std::string Presented(std::string_view line) {
  const reader::EntryFields fields = reader::SplitEntry(line);
  if (fields.senses.empty()) return ToUtf8(line);
  std::string out = ToUtf8(fields.headword);
  if (!fields.reading.empty()) out += " [" + reader::ToneMarks(ToUtf8(fields.reading)) + "]";
  for (size_t i = 0; i < fields.senses.size(); ++i) {
    out += i == 0 ? " " : "; ";
    out += reader::BracketedToneMarks(ToUtf8(fields.senses[i]));
  }
  return out;
}

/// A header line of the dictionary as the server tells it: without the
/// "#" that makes it a comment.
std::string_view HeaderText(std::string_view line) {
  while (!line.empty() && (line.front() == '#' || line.front() == ' ')) line.remove_prefix(1);
  return line;
}

/// The failure `code` of a lookup on `cursor`: a want of memory as one (the
/// server answers it as it answers any other), a file that could not be
/// read as a QueryError.
[[noreturn]] void Failed(dix_cursor* cursor, int code) {
  if (code == DIX_ENOMEM) throw std::bad_alloc();
  throw QueryError(dix_cursor_errmsg(cursor));
}

/// `code` of dix_suggest, which fails for want of memory only (a word it
/// cannot take has no suggestions).
bool Suggested(int code) {
  if (code == DIX_ENOMEM) throw std::bad_alloc();
  return code == DIX_OK;
}

class DixDictionaries : public Dictionaries {
 public:
  DixDictionaries(dix_reader* reader, bool english, bool chinese,
                  std::shared_ptr<AnswerCache> cache)
      : reader_(reader), answers_(std::move(cache)) {
    // Never 0 twice in a process: the cache keys of no two sets meet.
    static std::atomic<uint64_t> generations{0};
    const uint64_t generation = ++generations;
    generation_.assign(reinterpret_cast<const char*>(&generation), sizeof generation);
    if (english) {
      databases_.push_back({kEnglish, "English to Chinese: the entries that hold the word"});
      kinds_.push_back(DIX_FORWARD);
    }
    if (chinese) {
      databases_.push_back({kChinese, "Chinese to English: the entries of the headword"});
      kinds_.push_back(DIX_REVERSE);
    }
  }

  ~DixDictionaries() override {
    keyword_table_.reset();  // waited for: it is made in the reader
    dix_pinyin_close(pinyin_);
    dix_keywords_close(keywords_);
    for (const Pool& pool : pools_) {
      for (dix_cursor* cursor : pool.cursors) dix_cursor_close(cursor);
    }
    dix_close(reader_);
  }

  /// Makes the tables in memory that lookups and suggestions need, each on
  /// a thread of its own: the pinyin table, and for the forward index
  /// under `word_limit` (the limit English lookups use) the keyword set.
  /// Meanwhile reads the header and counts the entries of the set `files`
  /// on the caller's thread.
  void MakeTables(int word_limit, const SetFiles& files) {
    word_limit_ = word_limit;
    const auto keyword_set = [this] {
      if (Serves(DIX_FORWARD)) MakeKeywordSet();
    };
    const auto pinyin = [this] {
      Cursor cursor(*this);
      Made(dix_pinyin_open(cursor.get(), &pinyin_), cursor.get());
    };
    // Under a memory limit, where each thread's stack takes from it and
    // less is held one after the other, all on this thread.
    if (UnderMemoryLimit()) {
      keyword_set();
      pinyin();
      ReadHeader();
      TakeFacts(*files.dictionary.bytes, BytesIdentity(files));
      return;
    }
    Beside keyword_set_beside(keyword_set);
    Beside pinyin_beside(pinyin);
    ReadHeader();
    TakeFacts(*files.dictionary.bytes, BytesIdentity(files));
    JoinAll({&keyword_set_beside, &pinyin_beside});
  }

  /// Takes `word_limit` for English lookups and suggestions from now on,
  /// the keyword set made again when it was made under another.
  void UseWordLimit(int word_limit) {
    if (word_limit == word_limit_) return;
    word_limit_ = word_limit;
    if (keywords_ == nullptr) return;
    dix_keywords_close(keywords_);
    keywords_ = nullptr;
    MakeKeywordSet();
  }

  /// Starts the making of the keyword table under the word limit, beside
  /// the lookups, once the set is checked (it is not needed to serve it):
  /// until it is made, English lookups read the index and find the same
  /// lines, so a want of memory for it costs speed only, and the set is
  /// served without it. Then what the set's opening held goes back to
  /// the system, from every thread's heap, rather than staying with the
  /// server for its life.
  void StartKeywordTable() {
    const bool forward = Serves(DIX_FORWARD);
    keyword_table_ = std::make_unique<Beside>(
        [handle = reader_, limit = word_limit_, forward, &made = keyword_table_made_] {
          if (forward) made = reader::MakeKeywordTable(handle, limit);
          malloc_trim(0);
        });
  }

  /// Waits until the keyword table is made; throws a want of memory for
  /// it, as any table's.
  void WaitForKeywordTable() {
    keyword_table_->Join();
    Made(keyword_table_made_, nullptr);
  }

  /// Reads the dictionary's header lines once, so that SHOW INFO costs no
  /// read and cannot fail later.
  void ReadHeader() {
    Cursor cursor(*this);
    char first[1024];
    char second[1024];
    if (const int code = dix_header(cursor.get(), first, second, sizeof first)) {
      if (code == DIX_ENOMEM) throw std::bad_alloc();
      Fail(Format(msg::kFilesRefused, dix_cursor_errmsg(cursor.get())));
    }
    for (const char* line : {first, second}) {
      if (line[0] != '\0') facts_.header.emplace_back(HeaderText(ToUtf8(WithoutLineEnd(line))));
    }
  }

  /// Counts the entry lines of `dictionary` (as the forward builder tells
  /// them) and notes the time and the set's `identity`.
  void TakeFacts(std::string_view dictionary, std::string identity) {
    for (size_t at = 0; at < dictionary.size();) {
      const size_t lf = dictionary.find('\n', at);
      const size_t end = lf == std::string_view::npos ? dictionary.size() : lf + 1;
      const std::string_view line = dictionary.substr(at, end - at);
      // Entries that begin with an ASCII headword ("3Q") are entries too.
      if (IsForwardEntry(static_cast<uint8_t>(line[0])) || IsUnslottedEntry(line)) {
        ++facts_.entries;
      }
      at = end;
    }
    facts_.loaded = std::chrono::system_clock::now();
    facts_.identity = std::move(identity);
    shown_lines_ = std::make_unique<LineMemo>(static_cast<size_t>(facts_.entries));
    json_lines_ = std::make_unique<LineMemo>(static_cast<size_t>(facts_.entries));
  }

  const SetFacts& facts() const override { return facts_; }
  LineMemo* line_json() const override { return json_lines_.get(); }

  void Lookup(size_t db, Strategy strategy, std::string_view word, Window window,
              std::vector<Entry>& out, bool& more) const override {
    more = false;
    const std::shared_ptr<const FoundLines> found =
        Find(db, strategy, word, kHanziOnly, window.skip + window.limit);
    if (found) TakeEntries(*found, kinds_[db] == DIX_FORWARD, window, out, more);
  }

  void LookupPinyin(std::string_view query, Window window, std::vector<Entry>& out,
                    bool& more) const override {
    more = false;
    if (pinyin_ == nullptr) return;
    const std::shared_ptr<const FoundLines> found =
        Lines({reader::LookupQuery::Kind::kPinyin, query, DIX_EQUAL | DIX_PREFIX},
              window.skip + window.limit);
    if (found) TakeEntries(*found, false, window, out, more);
  }

  std::vector<std::string> Suggest(std::string_view word, size_t most) const override {
    std::vector<std::string> out;
    Suggestions(word, DIX_SUGGEST_NEAR, most, out);
    return out;
  }

  const std::vector<Database>& databases() const override { return databases_; }

  bool Answers(size_t db, Strategy strategy) const override {
    switch (strategy) {
      case Strategy::kExact:
      case Strategy::kPrefix:
      case Strategy::kDefault:
        return true;
      case Strategy::kLev:
        return kinds_[db] == DIX_FORWARD;
      case Strategy::kSubstring:
      case Strategy::kPinyin:
        return kinds_[db] == DIX_REVERSE;
    }
    return false;
  }

  Definition Define(size_t db, std::string_view word) const override {
    const std::shared_ptr<const FoundLines> found =
        Find(db, Strategy::kExact, word, kPinyinToo, kAllLines);
    Definition definition;
    if (found == nullptr || found->lines.empty()) return definition;
    // Lines made for this answer alone; reserved so that views of them stay.
    std::shared_ptr<std::vector<std::string>> made;
    const auto own = [&](std::string line) -> std::string_view {
      if (made == nullptr) {
        made = std::make_shared<std::vector<std::string>>();
        made->reserve(found->lines.size() + 1);
      }
      return made->emplace_back(std::move(line));
    };
    // The definition says what was looked up when it was not the word.
    if (kinds_[db] == DIX_REVERSE) {
      if (const std::optional<std::string> simplified = SimplifiedQuery(word)) {
        definition.lines.push_back(own(Format(msg::kLookedUpAs, std::string(word), *simplified)));
      }
    }
    definition.lines.reserve(definition.lines.size() + found->lines.size());
    if (found->key.empty()) {
      // Uncached: shown straight from the lines the set keeps.
      for (const reader::Found& line : found->lines) {
        const std::optional<std::string_view> kept = Kept(line);
        definition.lines.push_back(kept ? *kept : own(Presented(WithoutLineEnd(line.line))));
      }
      definition.owner = std::move(made);
      return definition;
    }
    // Shown once for every DEFINE of these cached lines, kept with them.
    const std::vector<std::string>& shown = Rendered(
        answers_.get(), *found, found->shown, [this](const std::vector<reader::Found>& lines) {
          std::vector<std::string> shown;
          shown.reserve(lines.size());
          for (const reader::Found& line : lines) {
            const std::optional<std::string_view> kept = Kept(line);
            shown.push_back(kept ? std::string(*kept) : Presented(WithoutLineEnd(line.line)));
          }
          return shown;
        });
    definition.lines.insert(definition.lines.end(), shown.begin(), shown.end());
    if (made == nullptr) {
      definition.owner = found;
    } else {
      definition.owner = std::make_shared<
          std::pair<std::shared_ptr<const FoundLines>, std::shared_ptr<std::vector<std::string>>>>(
          found, std::move(made));
    }
    return definition;
  }

  void Match(size_t db, Strategy strategy, std::string_view word,
             std::vector<std::string>& out) const override {
    if (kinds_[db] == DIX_FORWARD) return MatchEnglish(strategy, word, out);
    // Pinyin is completed as it is defined: clients ask exact and
    // prefix of whatever was typed ("dian nao").
    const bool pinyin_too = strategy == Strategy::kDefault || strategy == Strategy::kExact ||
                            strategy == Strategy::kPrefix;
    const std::shared_ptr<const FoundLines> found = Find(db, strategy, word, pinyin_too, kAllLines);
    if (found == nullptr) return;
    // Made once for every MATCH of these lines, kept with them.
    const std::vector<std::string>& headwords = Rendered(
        answers_.get(), *found, found->headwords, [](const std::vector<reader::Found>& lines) {
          // A headword of several readings stands on several lines.
          std::unordered_set<std::string_view> seen;
          std::vector<std::string> headwords;
          for (const reader::Found& line : lines) {
            const std::string_view headword = LookupHeadword(WithoutLineEnd(line.line));
            if (seen.emplace(headword).second) headwords.push_back(ToUtf8(headword));
          }
          return headwords;
        });
    out.insert(out.end(), headwords.begin(), headwords.end());
  }

  std::vector<std::string> Info(size_t db) const override {
    std::vector<std::string> lines = {databases_[db].name + ": " + databases_[db].description};
    for (const std::string& line : facts_.header) {
      if (!line.empty()) lines.push_back(line);
    }
    lines.push_back(Counted(facts_.entries, msg::kEntries));
    return lines;
  }

 private:
  /// The cursors not in use, a pool per thread shard.
  struct alignas(64) Pool {
    std::mutex mutex;
    std::vector<dix_cursor*> cursors;
    /// Every cursor this pool opened, so many as cursors can take back.
    size_t opened = 0;
  };

  /// A cursor taken from the pool for the time of one query, from the
  /// calling thread's shard of it: threads do not queue at one lock.
  class Cursor {
   public:
    explicit Cursor(const DixDictionaries& owner) : pool_(owner.pools_[ThreadShard()]) {
      std::lock_guard<std::mutex> lock(pool_.mutex);
      if (!pool_.cursors.empty()) {
        cursor_ = pool_.cursors.back();
        pool_.cursors.pop_back();
        return;
      }
      // Room for its return now: the destructor must not need memory.
      pool_.cursors.reserve(pool_.opened + 1);
      if (dix_cursor_open(owner.reader_, &cursor_) != DIX_OK) throw std::bad_alloc();
      ++pool_.opened;
    }
    ~Cursor() {
      std::lock_guard<std::mutex> lock(pool_.mutex);
      pool_.cursors.push_back(cursor_);
    }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    dix_cursor* get() const { return cursor_; }

   private:
    Pool& pool_;
    dix_cursor* cursor_ = nullptr;
  };

  /// Throws for a table's making that ended with `code`: a want of memory
  /// as one, another failure as a set that cannot be served, for the
  /// reason `cursor` (if any) tells.
  static void Made(int code, dix_cursor* cursor) {
    if (code == DIX_OK) return;
    if (code == DIX_ENOMEM) throw std::bad_alloc();
    Fail(Format(msg::kFilesRefused,
                cursor != nullptr ? dix_cursor_errmsg(cursor) : dix_errstr(code)));
  }

  void MakeKeywordSet() {
    Cursor cursor(*this);
    Made(dix_keywords_open(cursor.get(), word_limit_, &keywords_), cursor.get());
  }

  /// en-zh's matches: the word itself when a line holds it (kExact, and a
  /// phrase for kDefault), words that begin with it (kPrefix), or the word
  /// and its near spellings (kLev, kDefault), from the keyword set: the
  /// words more lines hold first.
  void MatchEnglish(Strategy strategy, std::string_view word, std::vector<std::string>& out) const {
    if (strategy == Strategy::kExact || strategy == Strategy::kDefault) {
      const std::shared_ptr<const FoundLines> found =
          Find(IndexOf(DIX_FORWARD), Strategy::kExact, word, kHanziOnly, kAllLines);
      // The forward index knows no headwords: a match is the word itself.
      if (found != nullptr && !found->lines.empty()) out.emplace_back(word);
      if (strategy == Strategy::kExact) return;
    }
    if (strategy == Strategy::kPrefix) return Suggestions(word, DIX_SUGGEST_PREFIX, kAll, out);
    Suggestions(word, DIX_SUGGEST_EXACT, kAll, out);
    Suggestions(word, DIX_SUGGEST_NEAR, kAll, out);
  }

  /// Appends to `out` the first `most` keywords that `word` suggests by
  /// `kind` (as dix_suggest), those already there left out.
  void Suggestions(std::string_view word, int kind, size_t most,
                   std::vector<std::string>& out) const {
    if (keywords_ == nullptr) return;
    size_t found = 0;
    if (!Suggested(dix_suggest(keywords_, word.data(), word.size(), kind, nullptr, 0, &found))) {
      return;
    }
    std::vector<const char*> words(std::min(found, most));
    Suggested(
        dix_suggest(keywords_, word.data(), word.size(), kind, words.data(), words.size(), &found));
    for (const char* w : words) {
      if (std::find(out.begin(), out.end(), w) == out.end()) out.emplace_back(w);
    }
  }

  size_t IndexOf(int kind) const {
    return static_cast<size_t>(std::find(kinds_.begin(), kinds_.end(), kind) - kinds_.begin());
  }
  bool Serves(int kind) const { return IndexOf(kind) < kinds_.size(); }

  /// Whether a zh-en lookup takes a word that is no hanzi as pinyin.
  static constexpr bool kPinyinToo = true;
  static constexpr bool kHanziOnly = false;

  /// What Find takes of a lookup: every line.
  static constexpr size_t kAllLines = 0;
  /// What Suggestions takes: every keyword.
  static constexpr size_t kAll = static_cast<size_t>(-1);

  /// The lines of `word` by `strategy`, at least the first `most` (0: all)
  /// when there are so many; none when the word cannot be in the database
  /// (nothing an index can be asked for). In zh-en, kPinyin looks the word
  /// up by its reading, and so does any other strategy when `pinyin_too`
  /// and the word is no hanzi: the readings equal to it, and for kPrefix
  /// then those that begin with it. Throws QueryError.
  std::shared_ptr<const FoundLines> Find(size_t db, Strategy strategy, std::string_view word,
                                         bool pinyin_too, size_t most) const {
    using Kind = reader::LookupQuery::Kind;
    const bool reverse = kinds_[db] == DIX_REVERSE;
    if (strategy != Strategy::kPinyin) {
      std::string query;
      if (!ToGb2312(word, query)) {
        query.clear();
        // Traditional characters (電腦): the dictionary holds the simplified.
        const std::optional<std::string> simplified =
            reverse ? SimplifiedQuery(word) : std::nullopt;
        if (simplified && !ToGb2312(*simplified, query)) query.clear();
      }
      if (!reverse) {
        if (query.empty()) return nullptr;
        return Lines({Kind::kWords, query, DIX_RANKED}, most);
      }
      if (!query.empty()) {
        const int groups = strategy == Strategy::kPrefix      ? DIX_EQUAL | DIX_PREFIX
                           : strategy == Strategy::kSubstring ? DIX_ALL
                                                              : DIX_EQUAL;
        // A word that begins with no hanzi may be a headword ("88", "3Q")
        // or pinyin ("nihao", "lü4"): headwords when any is found.
        const bool no_hanzi_first = static_cast<uint8_t>(query[0]) < 0xB0;
        bool headwords = true;
        if (no_hanzi_first && pinyin_too) {
          const std::shared_ptr<const FoundLines> any = Lines({Kind::kHanzi, query, groups}, 1);
          headwords = any == nullptr || !any->lines.empty();
        }
        if (headwords) {
          std::shared_ptr<const FoundLines> found =
              Lines({Kind::kHanzi, query, groups | DIX_HANZI_RANKED}, most);
          if (found != nullptr) return found;
        }
      }
    }
    if (!reverse || !(strategy == Strategy::kPinyin || pinyin_too)) return nullptr;
    const int groups = strategy == Strategy::kPrefix ? DIX_EQUAL | DIX_PREFIX : DIX_EQUAL;
    return Lines({Kind::kPinyin, word, groups}, most);
  }

  /// The lines of `query`, from the cache or looked up (all of them when
  /// the cache may keep them, else at least `most`); none for DIX_EQUERY.
  /// Throws QueryError.
  std::shared_ptr<const FoundLines> Lines(const reader::LookupQuery& query, size_t most) const {
    std::string key;
    if (answers_ != nullptr) {
      key = generation_;
      key.push_back(static_cast<char>(query.kind));
      key.push_back(static_cast<char>(query.flags));
      key += query.text;
      if (std::shared_ptr<const FoundLines> kept = answers_->Get(key)) return kept;
      most = kAllLines;
    }
    auto found = std::make_shared<FoundLines>();
    {
      Cursor cursor(*this);
      reader::LookupQuery asked = query;
      asked.word_limit = word_limit_;
      const int code =
          reader::LookupOn(cursor.get(), asked, pinyin_, most, found->lines, found->more);
      if (code == DIX_EQUERY) return nullptr;
      if (code != DIX_OK) Failed(cursor.get(), code);
    }
    if (answers_ != nullptr) {
      found->key = key;
      answers_->Put(key, found);
    }
    return found;
  }

  /// `line` as DEFINE shows it, made once for the set's life and kept by
  /// it; none when the set keeps no more (the caller shows its own).
  std::optional<std::string_view> Kept(const reader::Found& line) const {
    if (shown_lines_ == nullptr) return std::nullopt;
    if (const std::optional<std::string_view> kept = shown_lines_->Find(line.offset)) return kept;
    return shown_lines_->Keep(line.offset, Presented(WithoutLineEnd(line.line)));
  }

  /// Appends the lines in `window` of `found` to `out`, their parts in
  /// UTF-8 (or their kept JSON, when the window asks for that); `more` when
  /// others follow.
  void TakeEntries(const FoundLines& found, bool forward, Window window, std::vector<Entry>& out,
                   bool& more) const {
    const std::vector<reader::Found>& lines = found.lines;
    more = found.more || lines.size() > window.skip + window.limit;
    for (size_t i = window.skip; i < lines.size() && i < window.skip + window.limit; ++i) {
      const reader::Found& row = lines[i];
      Entry& entry = out.emplace_back();
      entry.offset = row.offset;
      entry.match = forward                   ? (row.group == 1 ? "sense" : "keyword")
                    : row.group == DIX_EQUAL  ? "equal"
                    : row.group == DIX_PREFIX ? "prefix"
                                              : "contains";
      if (window.kept_json_alone && json_lines_ != nullptr) {
        entry.json = json_lines_->Find(row.offset);
        if (entry.json) continue;
      }
      const reader::EntryFields fields = reader::SplitEntry(WithoutLineEnd(row.line));
      entry.headword = ToUtf8(fields.headword);
      entry.reading = ToUtf8(fields.reading);
      for (std::string_view sense : fields.senses) entry.senses.push_back(ToUtf8(sense));
    }
  }

  dix_reader* reader_;
  /// The making of the reader's keyword table, once started.
  std::unique_ptr<Beside> keyword_table_;
  int keyword_table_made_ = DIX_OK;  ///< read once it is waited for
  dix_pinyin* pinyin_ = nullptr;
  dix_keywords* keywords_ = nullptr;
  /// The forward index's word limit, as the set check found it.
  int word_limit_ = DIX_DEFAULT_WORD_LIMIT;
  SetFacts facts_;
  /// The lines as DEFINE shows them, those found so far.
  std::unique_ptr<LineMemo> shown_lines_;
  /// The lines' JSON, for the HTTP face.
  std::unique_ptr<LineMemo> json_lines_;
  std::vector<Database> databases_;
  std::vector<int> kinds_;
  mutable std::array<Pool, kThreadShards> pools_;
  /// The lookups answered lately, shared with the server's other sets;
  /// none when nothing is kept.
  std::shared_ptr<AnswerCache> answers_;
  /// The set's own beginning of every key in answers_.
  std::string generation_;
};

/// A server with no index: no database, but the dictionary must be there.
class NoDictionaries : public WithoutSearch {
 public:
  const std::vector<Database>& databases() const override { return databases_; }
  bool Answers(size_t, Strategy) const override { return false; }
  Definition Define(size_t, std::string_view) const override { return {}; }
  void Match(size_t, Strategy, std::string_view, std::vector<std::string>&) const override {}
  std::vector<std::string> Info(size_t) const override { return {}; }
  const SetFacts& facts() const override { return facts_; }

 private:
  std::vector<Database> databases_;
  SetFacts facts_;
};

/// A reader handle on the bytes of `files`, as the files it names.
dix_reader* OpenReader(const SetFiles& files) {
  const auto named = [](const SetFile& file) {
    return reader::NamedFile{ReadableBytes(file.bytes), file.path};
  };
  std::optional<reader::NamedFile> forward, reverse;
  if (!files.forward.path.empty()) forward = named(files.forward);
  if (!files.reverse.path.empty()) reverse = named(files.reverse);
  dix_reader* reader = nullptr;
  const int code = reader::OpenHandle(named(files.dictionary), std::move(forward),
                                      std::move(reverse), &reader, *files.dictionary.bytes);
  if (code != DIX_OK) {
    const std::unique_ptr<dix_reader, void (*)(dix_reader*)> failed(reader, dix_close);
    if (code == DIX_ENOMEM) throw std::bad_alloc();
    Fail(Format(msg::kFilesRefused, dix_errmsg(reader)));
  }
  // A frequency file that cannot be used is said in the log once the
  // tables are made, and the set served as without it.
  if (!files.frequencies.path.empty()) {
    reader::AttachFrequencyFile(reader, named(files.frequencies));
  }
  return reader;
}

/// The set of `files`, once it passed the check.
std::shared_ptr<const Dictionaries> OpenSet(const SetFiles& files,
                                            const std::shared_ptr<AnswerCache>& cache) {
  // Every answer is converted: without the conversion none could be given,
  // so the set is refused as one whose files cannot be read.
  if (!reader::HaveGb2312()) Fail(Format(msg::kFilesRefused, msg::kNoConversion));
  std::unique_ptr<dix_reader, void (*)(dix_reader*)> reader(OpenReader(files), dix_close);
  // The forward index's word limit: the frequency file's, else the
  // default, which the check confirms or corrects by builds of others.
  const int recorded = dix_frequencies_word_limit(reader.get());
  const int word_limit = recorded > 0 ? recorded : DIX_DEFAULT_WORD_LIMIT;
  // The check runs beside the making of the tables: both read the whole
  // dictionary, the same bytes the set answers from.
  SetCheck checked;
  Beside check([&] { checked = CheckSet(files, word_limit); });
  auto dictionaries = std::make_shared<DixDictionaries>(reader.get(), !files.forward.path.empty(),
                                                        !files.reverse.path.empty(), cache);
  dix_reader* const handle = reader.release();  // the set's now
  // The pinyin table compares the frequency file with the whole dictionary.
  dictionaries->MakeTables(word_limit, files);
  if (const char* why = dix_frequencies_warning(handle)) {
    Log(Format(msg::kFrequenciesIgnored, why));
  }
  check.Join();
  if (checked.fault) Fail(Format(msg::kFilesRefused, *checked.fault));
  // A headword out of order anywhere puts the Chinese lookups on the
  // reader's table.
  if (checked.out_of_order && !files.reverse.path.empty()) reader::MarkOutOfOrder(handle);
  if (recorded > 0 && checked.word_limit != recorded) {
    Log(Format(msg::kOtherWordLimit, files.frequencies.path, recorded, files.forward.path,
               checked.word_limit, checked.word_limit));
  }
  dictionaries->UseWordLimit(checked.word_limit);
  dictionaries->StartKeywordTable();
  // Under a memory limit the table is made before the set is served: made
  // beside the lookups, it would take the memory they need.
  if (UnderMemoryLimit()) dictionaries->WaitForKeywordTable();
  return dictionaries;
}

/// How many times a set is read when its files change while it is read.
constexpr int kReadings = 3;

}  // namespace

std::shared_ptr<const Dictionaries> OpenDictionaries(const std::string& dictionary,
                                                     const std::string& forward_index,
                                                     const std::string& reverse_index,
                                                     std::shared_ptr<AnswerCache> cache,
                                                     FileSystem& fs) {
  if (forward_index.empty() && reverse_index.empty()) {
    // Nothing is served from it, but a name that is no dictionary is
    // refused as it would be with an index.
    if (const InputFault fault = OpenInput(fs, dictionary).fault; fault != InputFault::kNone) {
      Fail(Format(dix::msg::kProgramLine, msg::kProgramName,
                  Format(InputFaultText(fault), dictionary)));
    }
    return std::make_shared<NoDictionaries>();
  }
  for (int reading = 1;; ++reading) {
    // What is checked is what is served: the bytes read here. Files
    // replaced one by one while they are read give bytes of two sets,
    // which the check refuses; the files are read again then.
    const SetFiles files = ReadSetFiles(fs, dictionary, forward_index, reverse_index);
    try {
      return OpenSet(files, cache);
    } catch (const Failure&) {
      if (reading == kReadings || !ChangedSince(fs, files)) throw;
    }
  }
}

}  // namespace dix::lookixd
