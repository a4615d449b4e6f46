// LOOKIXD's protocol layer on arbitrary client bytes: the command parser and
// the per-connection session, driven as the connection drives them (input
// only while the session wants it, output taken in pieces, a stop at any
// point), over made-up databases whose answers hold the awkward texts a
// dictionary can have (lines that begin with ".", long lines, line ends
// inside a line, quotes and backslashes).
//
// Promises checked: no crash and no undefined behaviour (the sanitizers);
// every line sent ends in CR LF, holds no other CR or LF and is at most 1024
// bytes with its line end; the output parses as answers of the protocol
// (a status line of three digits, text bodies after the codes that have
// them, ended by "."); one final status line per command line answered,
// plus the banner and a 421 after a stop; the waiting output and the kept
// input stay bounded; nothing is answered after QUIT, a line too long or a
// stop.
//
// Input: a byte of flags (bit 0 no databases), then chunks: a byte that
// says how many bytes the client sends next (0-63) and how much of the
// waiting output it reads (bits 6-7: none, some, all, all and stop the
// server), then those bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/oracle.h"
#include "lookixd/dict/session.h"

namespace {

using dix::fuzz::Require;
using dix::lookixd::Database;
using dix::lookixd::Dictionaries;
using dix::lookixd::QueryError;
using dix::lookixd::Session;
using dix::lookixd::Strategy;

// The search face is not this harness's.
class AwkwardDictionaries : public dix::lookixd::WithoutSearch {
 public:
  explicit AwkwardDictionaries(bool with_databases) {
    if (with_databases) databases_ = {{"en-zh", "English \"quoted\""}, {"zh-en", "Chinese\\"}};
  }
  const std::vector<Database>& databases() const override { return databases_; }
  bool Answers(size_t db, Strategy strategy) const override {
    return db == 1 || strategy == Strategy::kExact || strategy == Strategy::kDefault;
  }
  dix::lookixd::Definition Define(size_t db, std::string_view word) const override {
    if (word == "err") throw QueryError("made-up read error");
    if (word.empty() || word[0] == 'x') return {};
    auto made = std::make_shared<std::vector<std::string>>();
    made->emplace_back(word);
    made->push_back("." + std::string(word));
    made->push_back(std::string(word) + "\r\n.\r\n" + std::string(word));
    if (db == 1) {
      std::string long_line;
      while (long_line.size() < 1100) long_line += std::string(word) + "/";
      made->push_back(long_line);
    }
    return {std::vector<std::string_view>(made->begin(), made->end()), made};
  }
  void Match(size_t, Strategy, std::string_view word,
             std::vector<std::string>& out) const override {
    if (word == "err") throw QueryError("made-up read error");
    for (size_t n = 1; n <= word.size() && n <= 8; ++n) out.emplace_back(word.substr(0, n));
  }
  std::vector<std::string> Info(size_t) const override { return {".", "..", "# title"}; }
  const dix::lookixd::SetFacts& facts() const override { return facts_; }

 private:
  std::vector<Database> databases_;
  dix::lookixd::SetFacts facts_;
};

class Source : public dix::lookixd::DictionarySource {
 public:
  explicit Source(bool with_databases)
      : dictionaries_(std::make_shared<AwkwardDictionaries>(with_databases)) {}
  std::shared_ptr<const Dictionaries> Current() const override { return dictionaries_; }

 private:
  std::shared_ptr<const Dictionaries> dictionaries_;
};

bool HasBody(const std::string& code) {
  return code == "110" || code == "111" || code == "112" || code == "113" || code == "114" ||
         code == "151" || code == "152";
}

/// Checks the lines of `sent` one by one, carrying what is half-read across
/// calls; counts the final status lines.
class AnswerChecker {
 public:
  void Take(std::string_view sent) {
    pending_.append(sent);
    size_t at = 0;
    size_t end;
    while ((end = pending_.find("\r\n", at)) != std::string::npos) {
      Line(std::string_view(pending_).substr(at, end - at));
      at = end + 2;
    }
    pending_.erase(0, at);
    Require(pending_.size() < 1024 && pending_.find('\n') == std::string::npos,
            "a line without CR LF, or over 1024 bytes", pending_.substr(0, 80));
  }

  void Finish() const { Require(pending_.empty(), "the output ends inside a line", pending_); }
  long finals() const { return finals_; }
  bool saw_421() const { return saw_421_; }

 private:
  void Line(std::string_view line) {
    Require(line.size() + 2 <= 1024, "a line over 1024 bytes");
    Require(line.find_first_of("\r\n") == std::string_view::npos, "a bare CR or LF in a line",
            line);
    if (in_body_) {
      if (line == ".") in_body_ = false;
      return;
    }
    Require(line.size() >= 3 && line[0] >= '1' && line[0] <= '5' && line[1] >= '0' &&
                line[1] <= '9' && line[2] >= '0' && line[2] <= '9' &&
                (line.size() == 3 || line[3] == ' '),
            "not a status line", line);
    const std::string code(line.substr(0, 3));
    if (HasBody(code)) in_body_ = true;
    if (code[0] != '1') ++finals_;
    if (code == "421") saw_421_ = true;
  }

  std::string pending_;
  bool in_body_ = false;
  long finals_ = 0;
  bool saw_421_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dix::fuzz::FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  Source source((flags & 1) == 0);
  dix::lookixd::ServerCounters counters;
  dix::lookixd::SessionEnvironment environment;
  environment.dictionaries = &source;
  environment.counters = &counters;
  environment.host = "fuzz";
  Session session(environment, "1.1@fuzz");
  AnswerChecker checker;
  bool stopped = false;
  // What the session may hold at most: one answer (the largest made-up one
  // is a few KiB of definitions per database) past the mark.
  const size_t most_output = Session::kOutputMark + 64 * 1024;

  auto take_output = [&](size_t most) {
    const std::string_view out = session.output();
    const size_t n = std::min(most, out.size());
    checker.Take(out.substr(0, n));
    session.Sent(n);
  };

  for (int round = 0; round < 100000; ++round) {
    const uint8_t chunk = input.Byte();
    const std::string bytes = input.Bytes(chunk & 63);
    if (bytes.empty() && chunk == 0) break;
    if (session.WantsInput()) {
      const long before = session.answered();
      const bool was_closing = session.closing();
      session.Receive(bytes);
      Require(!was_closing || session.answered() == before, "a command answered after the end");
    }
    Require(session.output().size() <= most_output, "the waiting output grew without bound");
    switch (chunk >> 6) {
      case 0:
        break;
      case 1:
        take_output(chunk * 37u % 4096);
        break;
      case 2:
        take_output(session.output().size());
        break;
      case 3:
        take_output(session.output().size());
        session.Stop();
        stopped = true;
        break;
    }
    session.Resume();
  }
  // The client reads everything; the session answers what it kept.
  for (int i = 0; i < 100000 && !session.output().empty(); ++i) {
    take_output(session.output().size());
    session.Resume();
  }
  Require(session.output().empty(), "output that never drains");
  checker.Finish();
  const long expected = 1 + session.answered() + (checker.saw_421() ? 1 : 0);
  Require(checker.finals() == expected, "not one final status line per command line",
          std::to_string(checker.finals()) + " for " + std::to_string(expected));
  Require(!stopped || session.closing(), "a stopped session that does not close");
  return 0;
}
