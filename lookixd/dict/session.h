// One client's conversation, without the socket: bytes from the client go
// in, answers come out, in order, however the bytes are cut into pieces. The
// connection moves bytes between a session and its socket; tests and the
// fuzz harness drive a session directly.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lookixd/dictionaries.h"

namespace dix::lookixd {

/// What all sessions of a server share. Thread-safe.
struct ServerCounters {
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::atomic<int> connections{0};
  std::atomic<long> commands{0};
};

struct SessionEnvironment {
  const DictionarySource* dictionaries = nullptr;
  ServerCounters* counters = nullptr;
  std::string host;  ///< named in the banner and the message ids
};

class Session {
 public:
  /// The longest command line, its line end included.
  static constexpr size_t kMaxLine = 1024;
  /// No further command is answered while more than this waits to be sent.
  static constexpr size_t kOutputMark = 64 * 1024;
  /// More than this waiting to be sent closes the connection.
  static constexpr size_t kOutputLimit = 8 * 1024 * 1024;

  /// `message_id` goes into the banner, between angle brackets.
  Session(const SessionEnvironment& environment, std::string_view message_id);

  /// Takes bytes the client sent and answers the complete lines among them
  /// while little output waits; the rest are kept for Resume.
  void Receive(std::string_view bytes);
  /// Answers the complete lines kept back, as far as the output allows.
  void Resume();
  /// The server is stopping: no further command is answered; after what is
  /// being sent comes 421 and the end of the connection.
  void Stop();

  /// The bytes waiting to be sent.
  std::string_view output() const { return std::string_view(output_).substr(sent_); }
  /// `count` bytes of output() went to the client.
  void Sent(size_t count);

  /// Whether the session takes more input now (it has nothing kept back,
  /// little output waits, and it is not closing).
  bool WantsInput() const;
  /// Whether complete command lines wait to be answered.
  bool HasKeptLines() const;
  /// Whether the connection is to be closed once output() is empty.
  bool closing() const { return closing_; }
  /// Whether the output grew past kOutputLimit (the connection is closed
  /// at once, without sending the rest).
  bool overflowed() const { return overflowed_; }
  /// The number of command lines answered so far (a line too long
  /// included).
  long answered() const { return answered_; }

 private:
  void AnswerLines();
  void Answer(std::string_view line);
  /// 500 for a line over kMaxLine, and the end of the session.
  void RefuseLongLine();
  void Dispatch(const std::vector<std::string>& words);
  void Define(const std::string& database, const std::string& word);
  void Match(const std::string& database, const std::string& strategy, const std::string& word);
  void ShowDatabases();
  void ShowStrategies();
  void ShowInfo(const std::string& database);
  void ShowServer();
  void Help();
  void Status(std::string_view text);
  /// The databases `name` stands for ("*", "!" or one name); false when
  /// there is none of that name.
  bool Resolve(const DictDatabases& dictionaries, const std::string& name,
               std::vector<size_t>& databases) const;

  const SessionEnvironment& environment_;
  std::string input_;
  size_t input_used_ = 0;  ///< bytes of input_ already answered
  std::string output_;
  size_t sent_ = 0;  ///< bytes of output_ already sent
  bool mime_ = false;
  bool closing_ = false;
  bool stopping_ = false;
  bool overflowed_ = false;
  long answered_ = 0;
};

}  // namespace dix::lookixd
