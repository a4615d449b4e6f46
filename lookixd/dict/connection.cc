#include "lookixd/dict/connection.h"

#include <array>
#include <new>

#include "base/format.h"
#include "lookixd/last_answer.h"
#include "lookixd/log.h"
#include "lookixd/lookixd_messages.h"

namespace dix::lookixd {
namespace {

/// How long a stopping server waits for a client to take its last answer.
constexpr std::chrono::seconds kStopGrace{5};
/// How long a closing connection reads what its client still sends.
constexpr std::chrono::seconds kLingerTime{2};

std::string PeerName(const asio::ip::tcp::socket& socket) {
  ErrorCode error;
  const asio::ip::tcp::endpoint peer = socket.remote_endpoint(error);
  return error ? std::string("?") : peer.address().to_string();
}

}  // namespace

Connection::Connection(Worker& worker, asio::ip::tcp::socket&& socket, std::string_view message_id)
    : worker_(worker),
      socket_(worker.context),
      timer_(worker.context),
      session_(*worker.environment, message_id),
      last_activity_(std::chrono::steady_clock::now()) {
  socket_ = std::move(socket);
  worker_.environment->counters->connections.fetch_add(1, std::memory_order_relaxed);
}

Connection::~Connection() {
  worker_.environment->counters->connections.fetch_sub(1, std::memory_order_relaxed);
}

template <class Step>
void Connection::Guarded(Step step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    // No memory even to keep the lines or their answers: the client is
    // told, as a client is that comes when no room is left.
    if (closed_) return;
    SendLastAnswer(socket_, msg::kUnavailable, "\r\n");
    Close();
  }
}

void Connection::Start() {
  ErrorCode error;
  socket_.non_blocking(true, error);
  socket_.set_option(asio::ip::tcp::no_delay(true), error);
  // Joining the worker's set and arming the timer take memory too: a client
  // that comes when there is none is told so, not closed on in silence.
  Guarded([this] {
    worker_.connections.insert(this);
    deadline_ = last_activity_ + worker_.idle_timeout;
    ArmTimer();
    if (worker_.stopping) session_.Stop();
    Pump();
  });
}

void Connection::Stop() {
  if (lingering_) return;
  session_.Stop();
  deadline_ = std::chrono::steady_clock::now() + kStopGrace;
  Guarded([this] {
    ArmTimer();
    Pump();
  });
}

void Connection::ArmTimer() {
  timer_.expires_at(deadline_);
  timer_.async_wait([self = shared_from_this()](const ErrorCode& error) { self->OnTimer(error); });
}

void Connection::Pump(bool turn_used) {
  if (lingering_) return;
  while (!closed_) {
    bool progress = false;
    while (!session_.output().empty()) {
      ErrorCode error;
      const std::string_view pending = session_.output();
      const size_t sent = socket_.write_some(asio::buffer(pending.data(), pending.size()), error);
      if (error == asio::error::would_block || error == asio::error::try_again) break;
      if (error) return Close();
      session_.Sent(sent);
      last_activity_ = std::chrono::steady_clock::now();
      progress = true;
    }
    if (session_.overflowed()) {
      LogLimited(Format(msg::kOutputFull, PeerName(socket_)));
      return Close();
    }
    if (session_.output().empty() && (session_.closing() || input_ended_)) {
      if (!session_.HasKeptLines()) return Linger();
    }
    if (session_.HasKeptLines() && session_.output().size() <= Session::kOutputMark) {
      // One batch of answers per turn (what fits under the output mark),
      // then the other connections of the worker have theirs: a client
      // that pipelines waits in line like the rest.
      if (turn_used) {
        if (session_.output().empty()) Yield();
        break;
      }
      const size_t before = session_.output().size();
      session_.Resume();
      turn_used = true;
      progress = progress || session_.output().size() != before || session_.closing();
    }
    if (!progress) break;
  }
  if (closed_) return;
  if (session_.answered() != answered_seen_) {
    answered_seen_ = session_.answered();
    last_activity_ = std::chrono::steady_clock::now();
  }
  if (!session_.output().empty() && !writing_) {
    writing_ = true;
    socket_.async_wait(asio::socket_base::wait_write,
                       [self = shared_from_this()](const ErrorCode& error) {
                         self->writing_ = false;
                         if (error) return self->Close();
                         self->Guarded([&] { self->Pump(); });
                       });
  }
  if (session_.WantsInput() && !input_ended_ && !reading_) Read();
}

void Connection::Read() {
  reading_ = true;
  socket_.async_read_some(asio::buffer(read_buffer_),
                          [self = shared_from_this()](const ErrorCode& error, size_t count) {
                            self->Guarded([&] { self->OnRead(error, count); });
                          });
}

void Connection::OnRead(const ErrorCode& error, size_t count) {
  reading_ = false;
  if (closed_) return;
  if (error == asio::error::eof) {
    if (lingering_) return Close();
    input_ended_ = true;
    return Pump();
  }
  if (error) return Close();
  if (!lingering_) {
    session_.Receive(std::string_view(read_buffer_.data(), count));
    return Pump(/*turn_used=*/true);
  }
  WaitToDiscard();
}

void Connection::Yield() {
  if (yielding_) return;
  yielding_ = true;
  asio::post(worker_.context, [self = shared_from_this()] {
    self->yielding_ = false;
    if (!self->closed_) self->Guarded([&] { self->Pump(); });
  });
}

void Connection::Linger() {
  // Closing a socket that still has unread input resets the connection, and
  // the reset can destroy the last answer before the client reads it; so
  // the sending side is shut, and what the client still sends is read and
  // dropped until it closes its side or a short time has passed.
  lingering_ = true;
  ErrorCode error;
  socket_.shutdown(asio::socket_base::shutdown_send, error);
  if (input_ended_ || error) return Close();
  deadline_ = std::chrono::steady_clock::now() + kLingerTime;
  ArmTimer();
  WaitToDiscard();
}

void Connection::WaitToDiscard() {
  if (!reading_) Read();
}

void Connection::OnTimer(const ErrorCode& error) {
  if (error || closed_) return;
  const auto now = std::chrono::steady_clock::now();
  if (session_.closing() || lingering_) {
    if (now >= deadline_) return Close();
  } else {
    // The deadline moves with activity; the timer is only re-armed when it
    // fires, not on every command.
    deadline_ = std::max(deadline_, last_activity_ + worker_.idle_timeout);
    if (now >= deadline_) {
      // Answers waiting all that time: a client that does not read them.
      if (!session_.output().empty()) LogLimited(Format(msg::kOutputFull, PeerName(socket_)));
      return Close();
    }
  }
  ArmTimer();
}

void Connection::Close() {
  if (closed_) return;
  closed_ = true;
  worker_.connections.erase(this);
  timer_.cancel();
  ErrorCode error;
  socket_.shutdown(asio::socket_base::shutdown_both, error);
  socket_.close(error);
}

}  // namespace dix::lookixd
