/*
 * Buffers a client's bytes, cuts them into command lines and appends the answer to each to one
 * output buffer. Receive and Resume both lead to AnswerLines, which hands complete lines to
 * Answer; that parses them and has Dispatch pick the command's method. The caller sends output(),
 * reports progress with Sent, and calls Resume while HasKeptLines says that lines remain. Much
 * unsent output holds back further lines, so a slow reader delays its own commands. Once closing_
 * is set no further line is answered, and the caller ends the connection when the output is gone.
 */
#include "lookixd/dict/session.h"

#include <algorithm>
#include <new>

#include "base/format.h"
#include "base/utf8.h"
#include "lookixd/counted.h"
#include "lookixd/dict/command_parser.h"
#include "lookixd/dict/response_writer.h"
#include "lookixd/log.h"
#include "lookixd/lookixd_messages.h"

namespace dix::lookixd {
namespace {

struct StrategyName {
  const char* name;
  Strategy strategy;
  const char* description;
};

// The order here is the order SHOW STRATEGIES lists. A new strategy needs a row: with fewer rows
// than kStrategyCount the last ones would hold null names, which FindStrategy would read.
// Strategy::kDefault has no row, as "." stands for it.
constexpr StrategyName kStrategies[kStrategyCount] = {
    {"exact", Strategy::kExact, "Match the word exactly"},
    {"prefix", Strategy::kPrefix, "Match words that begin with the word"},
    {"substring", Strategy::kSubstring, "Match headwords that contain the word"},
    {"lev", Strategy::kLev,
     "Match words one letter away: one left out, added or changed, or two swapped"},
    {"pinyin", Strategy::kPinyin,
     "Match headwords by their pinyin, with tone numbers, tone marks or none"},
};

/// The strategy `name` stands for, "." being each database's default;
/// false when none.
bool FindStrategy(std::string_view name, Strategy& strategy) {
  if (name == ".") {
    strategy = Strategy::kDefault;
    return true;
  }
  for (const StrategyName& known : kStrategies) {
    if (IsKeyword(name, known.name)) {
      strategy = known.strategy;
      return true;
    }
  }
  return false;
}

// Gives the table's spelling rather than the client's, so a request for LEV is reported as lev. A
// strategy without a row, such as kDefault, comes back as ".".
const char* StrategyLabel(Strategy strategy) {
  for (const StrategyName& known : kStrategies) {
    if (known.strategy == strategy) return known.name;
  }
  return ".";
}

/// The most bytes of a query word a status line repeats.
constexpr size_t kMaxEchoedWord = 200;

/// The first `most` bytes of `text` or fewer, cut between UTF-8 characters.
std::string_view Clipped(std::string_view text, size_t most) {
  return Utf8Prefix(text, most);
}

// Uses the steady clock, so setting the system time does not change the result. Part seconds are
// dropped: 59.9 seconds count as 59.
long UpSeconds(const ServerCounters& counters) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::steady_clock::now() - counters.started)
                               .count());
}

}  // namespace

// The banner goes into the output here, before a line can be received, so it comes ahead of every
// answer. The environment is kept by reference and must outlive the session.
Session::Session(const SessionEnvironment& environment, std::string_view message_id)
    : environment_(environment) {
  Status(Format(msg::kBanner, environment_.host, msg::kVersion, message_id));
}

// The bytes may end in the middle of a line; that part stays in input_ until a later call
// completes it. After closing_ is set, new bytes are dropped.
void Session::Receive(std::string_view bytes) {
  if (closing_) return;
  input_.append(bytes);
  AnswerLines();
}

void Session::Resume() {
  AnswerLines();
}

// The shutdown status goes behind answers already in the output, and lines still kept are never
// answered. If the session is already closing, its last status has been written and none is added.
void Session::Stop() {
  if (stopping_) return;
  stopping_ = true;
  if (!closing_) {
    Status(msg::kShuttingDown);
    closing_ = true;
  }
}

void Session::Sent(size_t count) {
  sent_ += count;
  // A partial send only moves sent_, so the unsent rest is not shifted in memory. With 100 bytes
  // waiting, Sent(60) leaves output() at the last 40, and Sent(40) then empties the buffer.
  if (sent_ == output_.size()) {
    output_.clear();
    sent_ = 0;
    // A large answer's buffer is not kept for the life of the connection.
    if (output_.capacity() > 2 * kOutputMark) std::string().swap(output_);
  }
}

bool Session::HasKeptLines() const {
  return !closing_ && input_.find('\n', input_used_) != std::string::npos;
}

// The connection passes on new bytes only after this was true, which bounds input_: at that point
// it holds no complete line waiting to be answered.
bool Session::WantsInput() const {
  return !closing_ && output_.size() - sent_ <= kOutputMark && !HasKeptLines();
}

void Session::AnswerLines() {
  // The mark is tested before each line, not within an answer, so one large answer may go far past
  // it. The lines behind it then wait for Resume.
  while (!closing_ && output_.size() - sent_ <= kOutputMark) {
    const size_t end = input_.find('\n', input_used_);
    if (end == std::string::npos) {
      // No line end has come yet, so 1024 bytes here already mean a line of at least 1025.
      // Refusing now keeps a client that never ends its line from growing the buffer.
      if (input_.size() - input_used_ >= kMaxLine) RefuseLongLine();
      break;
    }
    // The count includes the line feed: 1023 bytes and a line feed make 1024 and pass, one byte
    // more is refused.
    if (end + 1 - input_used_ > kMaxLine) {
      RefuseLongLine();
      break;
    }
    // The line is a view into input_, so input_ must not change until Answer returns; used bytes
    // are therefore removed only after the loop.
    std::string_view line(input_.data() + input_used_, end - input_used_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Answer(line);
    input_used_ = end + 1;
  }
  if (input_used_ == input_.size()) {
    input_.clear();
    input_used_ = 0;
  } else if (input_used_ > kMaxLine) {
    // Used bytes are cut off only once more than kMaxLine have gathered, so a run of short lines
    // does not move the rest of the buffer each time.
    input_.erase(0, input_used_);
    input_used_ = 0;
  }
  // Checked after the loop because a single answer can pass the limit: with 10 KiB waiting, an
  // answer of 8 MiB does. The connection then closes without sending the rest.
  if (output_.size() - sent_ > kOutputLimit) {
    overflowed_ = true;
    closing_ = true;
  }
}

// The session ends here because the rest of the long line could otherwise be read as commands. The
// line counts in answered_ but not in the server's command counter.
void Session::RefuseLongLine() {
  ++answered_;
  Status(msg::kLineTooLong);
  closing_ = true;
}

void Session::Status(std::string_view text) {
  ResponseWriter(output_).Status(text);
}

// Writes one answer for each line, whether it parses or not, and a blank line gets the
// unknown-command status. Connection treats a rise in answered_ as activity, so even a refused
// line puts off the idle timeout.
void Session::Answer(std::string_view line) {
  ++answered_;
  // Relaxed order is enough, since the counter is only reported and no other data depends on it.
  environment_.counters->commands.fetch_add(1, std::memory_order_relaxed);
  ParsedLine parsed = ParseCommandLine(line);
  switch (parsed.fault) {
    case LineFault::kNone:
      break;
    case LineFault::kNotUtf8:
      Status(msg::kNotUtf8);
      return;
    case LineFault::kControl:
    case LineFault::kOpenQuote:
      Status(msg::kIllegalParameters);
      return;
  }
  if (parsed.words.empty()) {
    Status(msg::kUnknownCommandLine);
    return;
  }
  // A failed answer leaves no part of itself: the client reads one status.
  const size_t answer_start = output_.size();
  try {
    Dispatch(parsed.words);
  } catch (const QueryError& error) {
    // Nothing is sent while a command is being answered, so answer_start cannot lie before sent_,
    // and cutting back removes only this answer. Earlier answers still waiting stay whole.
    output_.resize(answer_start);
    LogLimited(Format(msg::kQueryFailed, error.what()));
    Status(msg::kQueryError);
  } catch (const std::bad_alloc&) {
    // One client's answer that memory could not hold ends that answer, not
    // the server.
    output_.resize(answer_start);
    LogLimited(Format(msg::kQueryFailed, msg::kNoMemoryForAnswer));
    // This status may need memory too. If that fails, the exception leaves the session and
    // Connection's Guarded answers on the socket and closes.
    Status(msg::kUnavailable);
  }
}

// Needs at least one word, which Answer has checked. The counts include the command word itself,
// so DEFINE with a database and a word is 3.
void Session::Dispatch(const std::vector<std::string>& words) {
  const std::string& command = words[0];
  const size_t count = words.size();
  if (IsKeyword(command, "DEFINE")) {
    if (count != 3) return Status(msg::kIllegalParameters);
    return Define(words[1], words[2]);
  }
  if (IsKeyword(command, "MATCH")) {
    if (count != 4) return Status(msg::kIllegalParameters);
    return Match(words[1], words[2], words[3]);
  }
  if (IsKeyword(command, "SHOW")) {
    if (count == 2 && (IsKeyword(words[1], "DB") || IsKeyword(words[1], "DATABASES"))) {
      return ShowDatabases();
    }
    if (count == 2 && (IsKeyword(words[1], "STRAT") || IsKeyword(words[1], "STRATEGIES"))) {
      return ShowStrategies();
    }
    if (count == 3 && IsKeyword(words[1], "INFO")) return ShowInfo(words[2]);
    if (count == 2 && IsKeyword(words[1], "SERVER")) return ShowServer();
    return Status(msg::kIllegalParameters);
  }
  if (IsKeyword(command, "CLIENT")) {
    // The client's text is accepted in any number of words but not stored.
    return Status(count >= 2 ? msg::kOk : msg::kIllegalParameters);
  }
  if (IsKeyword(command, "STATUS")) {
    if (count != 1) return Status(msg::kIllegalParameters);
    const ServerCounters& counters = *environment_.counters;
    // The command total includes this STATUS, as Answer counts a line before dispatching it.
    return Status(Format(msg::kStatus, Counted(UpSeconds(counters), msg::kSeconds),
                         Counted(counters.connections.load(), msg::kConnections),
                         Counted(counters.commands.load(), msg::kCommands)));
  }
  if (IsKeyword(command, "HELP")) {
    if (count != 1) return Status(msg::kIllegalParameters);
    return Help();
  }
  if (IsKeyword(command, "QUIT")) {
    if (count != 1) return Status(msg::kIllegalParameters);
    Status(msg::kClosing);
    closing_ = true;
    return;
  }
  if (IsKeyword(command, "OPTION")) {
    if (count != 2) return Status(msg::kIllegalParameters);
    if (!IsKeyword(words[1], "MIME")) return Status(msg::kParameterNotImplemented);
    // Stays set for the rest of the session; each later DEFINE then puts the headers before each
    // definition's text.
    mime_ = true;
    return Status(msg::kOk);
  }
  if (IsKeyword(command, "AUTH") || IsKeyword(command, "SASLAUTH") ||
      IsKeyword(command, "SASLRESP")) {
    return Status(msg::kNotImplemented);
  }
  Status(msg::kUnknownCommandLine);
}

// Appends indexes into databases(), so they fit only the same dictionaries object. Both "*" and
// "!" give every database in order; stopping at the first one with a result is left to Define and
// Match. Names are compared exactly, unlike keywords, and with no databases at all even "*" gives
// false.
bool Session::Resolve(const DictDatabases& dictionaries, const std::string& name,
                      std::vector<size_t>& databases) const {
  const std::vector<Database>& all = dictionaries.databases();
  if (name == "*" || name == "!") {
    for (size_t db = 0; db < all.size(); ++db) databases.push_back(db);
    return !all.empty();
  }
  for (size_t db = 0; db < all.size(); ++db) {
    if (all[db].name == name) {
      databases.push_back(db);
      return true;
    }
  }
  return false;
}

void Session::Define(const std::string& database, const std::string& word) {
  // Holding this pointer keeps one set of dictionaries for the whole answer, so the indexes from
  // Resolve and the names read later belong together.
  const std::shared_ptr<const Dictionaries> dictionaries = environment_.dictionaries->Current();
  std::vector<size_t> databases;
  if (!Resolve(*dictionaries, database, databases)) return Status(msg::kInvalidDatabase);
  struct Found {
    size_t db;
    Definition lines;
  };
  std::vector<Found> found;
  for (size_t db : databases) {
    Found one{db, dictionaries->Define(db, word)};
    if (one.lines.lines.empty()) continue;
    found.push_back(std::move(one));
    if (database == "!") break;
  }
  if (found.empty()) return Status(msg::kNoMatch);
  // One definition per database, its lines in the order found: a client
  // shows the database's heading once, not before each line.
  // One growth of the output for the whole answer: its lines, their line
  // ends and each database's heading.
  size_t bytes = 64;
  for (const Found& one : found) {
    bytes += 256;
    // The 3 covers CR LF and a possible doubled dot. Two databases with ten lines of 100 bytes
    // each give 64 + 2 * (256 + 1030) = 2636. Folded lines may need more, and the string then
    // simply grows.
    for (std::string_view line : one.lines.lines) bytes += line.size() + 3;
  }
  output_.reserve(output_.size() + bytes);
  ResponseWriter writer(output_);
  writer.Status(
      Format(msg::kDefinitions, Counted(static_cast<long>(found.size()), msg::kDefinitionsNoun)));
  // The word is echoed in a status line, which must stay within a
  // client's line buffer however long the query.
  const std::string quoted_word = Quoted(Clipped(word, kMaxEchoedWord));
  for (const Found& one : found) {
    const Database& db = dictionaries->databases()[one.db];
    const std::string heading =
        Format(msg::kDefinition, quoted_word, db.name, Quoted(db.description));
    writer.Status(heading);
    if (mime_) {
      for (const char* header : msg::kMimeHeaders) writer.TextLine(header);
    }
    for (std::string_view line : one.lines.lines) writer.TextLine(line);
    writer.EndText();
  }
  writer.Status(msg::kOk);
}

// Checks the database, then the strategy's name, then whether a named database answers that
// strategy; the first failure decides the status. With "*" or "!" a database that does not answer
// it is skipped, and if none does the answer is no match.
void Session::Match(const std::string& database, const std::string& strategy_name,
                    const std::string& word) {
  const std::shared_ptr<const Dictionaries> dictionaries = environment_.dictionaries->Current();
  std::vector<size_t> databases;
  if (!Resolve(*dictionaries, database, databases)) return Status(msg::kInvalidDatabase);
  Strategy strategy;
  if (!FindStrategy(strategy_name, strategy)) return Status(msg::kInvalidStrategy);
  const bool named = database != "*" && database != "!";
  if (named && !dictionaries->Answers(databases[0], strategy)) {
    return Status(Format(msg::kStrategyNotAnswered, database, StrategyLabel(strategy)));
  }
  std::vector<std::pair<size_t, std::vector<std::string>>> found;
  // The status line with the total comes before the matches, so every search is finished first: 3
  // matches in one database and 5 in another are announced as 8.
  size_t total = 0;
  for (size_t db : databases) {
    if (!dictionaries->Answers(db, strategy)) continue;
    std::vector<std::string> words;
    dictionaries->Match(db, strategy, word, words);
    if (words.empty()) continue;
    total += words.size();
    found.emplace_back(db, std::move(words));
    if (database == "!") break;
  }
  if (total == 0) return Status(msg::kNoMatch);
  ResponseWriter writer(output_);
  writer.Status(Format(msg::kMatches, Counted(static_cast<long>(total), msg::kMatchesNoun)));
  for (const auto& [db, words] : found) {
    const std::string& name = dictionaries->databases()[db].name;
    for (const std::string& match : words) writer.TextLine(name + " " + Quoted(match));
  }
  writer.EndText();
  writer.Status(msg::kOk);
}

void Session::ShowDatabases() {
  const std::shared_ptr<const Dictionaries> dictionaries = environment_.dictionaries->Current();
  const std::vector<Database>& all = dictionaries->databases();
  if (all.empty()) return Status(msg::kNoDatabases);
  ResponseWriter writer(output_);
  writer.Status(
      Format(msg::kDatabases, Counted(static_cast<long>(all.size()), msg::kDatabasesNoun)));
  for (const Database& db : all) writer.TextLine(db.name + " " + Quoted(db.description));
  writer.EndText();
  writer.Status(msg::kOk);
}

void Session::ShowStrategies() {
  const std::shared_ptr<const Dictionaries> dictionaries = environment_.dictionaries->Current();
  std::vector<std::string> lines;
  for (const StrategyName& known : kStrategies) {
    std::string answered_by;
    for (size_t db = 0; db < dictionaries->databases().size(); ++db) {
      if (!dictionaries->Answers(db, known.strategy)) continue;
      // The first database opens the bracket and later ones follow a comma; the closing bracket is
      // added below. Databases a and b give " (a, b)", and a strategy no database answers stays
      // out of the list.
      answered_by += answered_by.empty() ? " (" : ", ";
      answered_by += dictionaries->databases()[db].name;
    }
    if (answered_by.empty()) continue;
    lines.push_back(std::string(known.name) + " " +
                    Quoted(std::string(known.description) + answered_by + ")"));
  }
  if (lines.empty()) return Status(msg::kNoStrategies);
  ResponseWriter writer(output_);
  writer.Status(
      Format(msg::kStrategies, Counted(static_cast<long>(lines.size()), msg::kStrategiesNoun)));
  for (const std::string& line : lines) writer.TextLine(line);
  writer.EndText();
  writer.Status(msg::kOk);
}

void Session::ShowInfo(const std::string& database) {
  const std::shared_ptr<const Dictionaries> dictionaries = environment_.dictionaries->Current();
  const std::vector<Database>& all = dictionaries->databases();
  // Looks for an exact name without Resolve, so "*" and "!" have no special meaning here. The
  // position found is the index Info takes.
  auto it =
      std::find_if(all.begin(), all.end(), [&](const Database& db) { return db.name == database; });
  if (it == all.end()) return Status(msg::kInvalidDatabase);
  // Fetched before the status line is written, so the success status goes out only once the lines
  // are there.
  const std::vector<std::string> lines = dictionaries->Info(static_cast<size_t>(it - all.begin()));
  ResponseWriter writer(output_);
  writer.Status(msg::kInformation);
  for (const std::string& line : lines) writer.TextLine(line);
  writer.EndText();
  writer.Status(msg::kOk);
}

void Session::ShowServer() {
  const ServerCounters& counters = *environment_.counters;
  ResponseWriter writer(output_);
  writer.Status(msg::kServerFollows);
  writer.TextLine(Format(msg::kServerInfo[0], msg::kVersion));
  writer.TextLine(Format(msg::kServerInfo[1], Counted(UpSeconds(counters), msg::kSeconds),
                         Counted(counters.connections.load(), msg::kConnections),
                         Counted(counters.commands.load(), msg::kCommands)));
  writer.EndText();
  writer.Status(msg::kOk);
}

// The lines go through TextLine, so one that begins with a dot cannot be taken for the end of the
// text.
void Session::Help() {
  ResponseWriter writer(output_);
  writer.Status(msg::kHelpFollows);
  for (const char* line : msg::kHelp) writer.TextLine(line);
  writer.EndText();
  writer.Status(msg::kOk);
}

}  // namespace dix::lookixd
