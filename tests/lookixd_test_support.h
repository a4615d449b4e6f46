// Helpers for the tests that run LOOKIXD: a server process on a free
// loopback port (killed when the object goes, whatever the test did) and a
// raw DICT client with time limits on every wait.
#pragma once
#ifdef DIX_LOOKIXD_PATH

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace dix::test {

/// LOOKIXD started in `dir` with `args` after "--listen 127.0.0.1:0".
class ServerProcess {
 public:
  ServerProcess(const std::string& dir, const std::vector<std::string>& args,
                const std::function<void()>& before_exec = nullptr,
                const std::string& program = DIX_LOOKIXD_PATH);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  /// Whether it printed its listening line; false when it ended instead.
  bool listening() const { return port_ > 0; }
  int port() const { return port_; }
  /// The HTTP port, when `args` held --http (0 otherwise).
  int http_port() const { return http_port_; }
  pid_t pid() const { return pid_; }
  /// The listening line, or what the program wrote before it ended.
  const std::string& first_line() const { return first_line_; }
  /// Sends `signal`.
  void Signal(int signal) const;
  /// Waits up to `limit` for the exit; its status, or -1 (still running or
  /// killed by a signal).
  int Wait(std::chrono::milliseconds limit);
  /// Standard error so far.
  std::string log() const;
  /// Waits up to `limit` until standard error holds `text`.
  bool WaitForLog(const std::string& text, std::chrono::milliseconds limit) const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int http_port_ = 0;
  std::string first_line_;
  std::string log_path_;
  int status_ = -1;
  bool exited_ = false;
};

/// One connection to a server on 127.0.0.1. Each read waits 10 seconds at
/// most; a test that gets nothing fails instead of hanging.
class DictClient {
 public:
  /// A `receive_buffer` above 0 sets the socket's receive buffer, for a
  /// client that is to fill up soon when it does not read.
  explicit DictClient(int port, int receive_buffer = 0);
  ~DictClient();
  DictClient(const DictClient&) = delete;
  DictClient& operator=(const DictClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  void Send(const std::string& bytes);
  /// One line with its CR LF; empty at the end of the connection or after
  /// the time limit.
  std::string ReadLine(std::chrono::milliseconds limit = std::chrono::seconds(10));
  /// One whole answer: lines up to a status line that is not 1xx, text
  /// bodies included.
  std::string ReadAnswer();
  /// One HTTP response: its head through the empty line, then as many
  /// bytes as its Content-Length says (none when `head` is true: the
  /// answer to a HEAD). Empty at the end of the connection or the limit.
  std::string ReadHttpResponse(bool head = false);
  /// Everything until the server closes the connection (or the limit).
  std::string ReadToEnd(std::chrono::milliseconds limit = std::chrono::seconds(10));
  /// Whether the server closed the connection within `limit`.
  bool ClosedWithin(std::chrono::milliseconds limit);
  /// Shuts the sending side, as a client does that has nothing more to say.
  void ShutdownSending();

 private:
  bool Fill(std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  std::string buffer_;
  bool ended_ = false;
};

}  // namespace dix::test

#endif  // DIX_LOOKIXD_PATH
