// One client on its socket: moves bytes between the socket and the client's
// Session, without blocking, and closes the connection when the session
// ends it, when the client goes, or after the idle timeout. It reads into
// a small buffer of its own, a command line's size: an idle client costs
// little memory, and a read is asked for without a system call of its own
// (a wait for readiness would re-arm the descriptor on every command).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "lookixd/asio.h"
#include "lookixd/dict/session.h"
#include "lookixd/worker.h"

namespace dix::lookixd {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  /// REQUIRES: `socket` belongs to `worker`'s context; called on its thread.
  /// `socket` is taken only once nothing else can fail: a connection that
  /// finds no memory leaves it to the caller, to answer 420 on.
  Connection(Worker& worker, asio::ip::tcp::socket&& socket, std::string_view message_id);
  ~Connection();

  /// Sends the banner and starts reading.
  void Start();
  /// The server is stopping: answers in flight are finished, then 421 and
  /// the connection closes (after a short grace at most).
  void Stop();

 private:
  /// Sends what waits and answers kept lines, one batch per turn:
  /// `turn_used` when this turn has answered already (on new input).
  void Pump(bool turn_used = false);
  /// Runs `step`; a want of memory in it is answered 420 and closes the
  /// connection, so that no command goes without an answer.
  template <class Step>
  void Guarded(Step step);
  /// Lets the worker's other handlers run before this connection's next
  /// batch.
  void Yield();
  /// Reads what the client sends next into read_buffer_.
  void Read();
  void OnRead(const ErrorCode& error, size_t count);
  /// Waits for deadline_ (one wait at a time: a new one cancels the old).
  void ArmTimer();
  void OnTimer(const ErrorCode& error);
  /// Ends the connection once the last answer is sent.
  void Linger();
  void WaitToDiscard();
  /// Ends the connection at once.
  void Close();

  Worker& worker_;
  asio::ip::tcp::socket socket_;
  asio::steady_timer timer_;
  Session session_;
  std::array<char, Session::kMaxLine> read_buffer_;
  std::chrono::steady_clock::time_point last_activity_;
  std::chrono::steady_clock::time_point deadline_;
  long answered_seen_ = 0;
  bool reading_ = false;
  bool writing_ = false;
  bool yielding_ = false;
  bool input_ended_ = false;
  bool lingering_ = false;
  bool closed_ = false;
};

}  // namespace dix::lookixd
