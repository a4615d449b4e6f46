/*
 * Starts a server program as a child process and talks to it over a loopback socket, for tests
 * that need the real thing. The server is told to listen on port 0, and the port it got is read
 * back from the first line it prints; a client is then connected to that port. Reads on the client
 * go through one buffer that Fill() extends, so bytes beyond the current answer stay there for the
 * next call. Waits have a deadline, so a silent server makes a test fail and not hang.
 */
#include "tests/lookixd_test_support.h"
#ifdef DIX_LOOKIXD_PATH

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/test_support.h"

namespace dix::test {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll() takes a negative timeout as no limit at all.
int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

// Throws only when the pipe or the fork fails. A program that cannot be run or does not start
// listening shows in first_line_, with the log added, and sets no port. `before_exec` runs in the
// child, after the redirections and the chdir, so what it changes does not touch the test process.
ServerProcess::ServerProcess(const std::string& dir, const std::vector<std::string>& args,
                             const std::function<void()>& before_exec, const std::string& program) {
  log_path_ = dir + "/lookixd.log";
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    // Opened before the chdir, so that a relative `dir` names the same file here as it does for
    // the parent in log(). Appending keeps the text of an earlier server run in the same
    // directory.
    const int log = ::open(log_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log >= 0) ::dup2(log, 2);
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (before_exec) before_exec();
    std::vector<std::string> all = {program, "--listen", "127.0.0.1:0"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into `all`, which must not change from here until execv.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The first line says where it listens, the second where HTTP does when
  // asked for; they come at once or not at all.
  bool http = false;
  for (const std::string& arg : args) http = http || arg == "--http";
  std::string lines;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  // One read may bring half a line or both lines, so line ends are counted. If the child dies, its
  // end of the pipe closes and read() returns 0; that works only because the parent has closed its
  // own copy of the writing end.
  while (std::count(lines.begin(), lines.end(), '\n') < (http ? 2 : 1)) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, MillisecondsUntil(deadline)) <= 0) break;
    char c[256];
    const ssize_t n = ::read(out[0], c, sizeof c);
    if (n <= 0) break;
    lines.append(c, static_cast<size_t>(n));
  }
  ::close(out[0]);
  const size_t first_end = lines.find('\n');
  first_line_ = first_end == std::string::npos ? lines : lines.substr(0, first_end + 1);
  const std::string http_prefix = "LOOKIXD: HTTP listening on 127.0.0.1:";
  if (http && first_end != std::string::npos &&
      lines.compare(first_end + 1, http_prefix.size(), http_prefix) == 0) {
    http_port_ = std::atoi(lines.c_str() + first_end + 1 + http_prefix.size());
  }
  const std::string prefix = "LOOKIXD: listening on 127.0.0.1:";
  if (first_line_.compare(0, prefix.size(), prefix) == 0) {
    port_ = std::atoi(first_line_.c_str() + prefix.size());
  } else {
    // Gives a failing program time to exit, so that the log appended here holds its last words.
    Wait(std::chrono::seconds(5));
    first_line_ += log();
  }
}

ServerProcess::~ServerProcess() {
  if (!exited_) {
    ::kill(pid_, SIGKILL);
    Wait(std::chrono::seconds(10));
  }
}

// Once the child has been reaped its number may belong to another process, so nothing is sent
// then.
void ServerProcess::Signal(int signal) const {
  if (!exited_) ::kill(pid_, signal);
}

// Returns -1 both when the limit passes and when a signal ended the child; only exited_ tells the
// two apart. The child can be reaped just once, so its status is kept and later calls return it at
// once.
int ServerProcess::Wait(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!exited_) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (Clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

std::string ServerProcess::log() const {
  return Exists(log_path_) ? ReadFile(log_path_) : "";
}

// Searches the whole log each time, so text from before the call counts as well.
bool ServerProcess::WaitForLog(const std::string& text, std::chrono::milliseconds limit) const {
  const auto deadline = Clock::now() + limit;
  while (log().find(text) == std::string::npos) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A failed connection does not throw: fd_ stays -1, Send() does nothing and reads come back empty.
DictClient::DictClient(int port, int receive_buffer) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  // Set before connect(), because TCP settles its window scaling during the handshake.
  if (receive_buffer > 0) {
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

DictClient::~DictClient() {
  if (fd_ >= 0) ::close(fd_);
}

// A closed peer ends the sending silently, as MSG_NOSIGNAL turns SIGPIPE into an error; the test
// notices when it reads.
void DictClient::Send(const std::string& bytes) {
  size_t at = 0;
  while (fd_ >= 0 && at < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

// False means a timeout or the end of the connection, and only the latter sets ended_.
bool DictClient::Fill(Clock::time_point deadline) {
  if (fd_ < 0 || ended_) return false;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, MillisecondsUntil(deadline)) <= 0) return false;
  char chunk[65536];
  const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  buffer_.append(chunk, static_cast<size_t>(n));
  return true;
}

// The line keeps its CR LF, so an empty line is "\r\n" and "" can only mean that none came in
// time.
std::string DictClient::ReadLine(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  size_t end;
  while ((end = buffer_.find("\r\n")) == std::string::npos) {
    if (!Fill(deadline)) return "";
  }
  std::string line = buffer_.substr(0, end + 2);
  buffer_.erase(0, end + 2);
  return line;
}

// For one definition, 150 has no body and reading goes on, 151 opens a body that runs to the lone
// dot, and 250 ends the answer. Inside a body codes are not looked at, so text beginning with
// digits cannot end it early.
std::string DictClient::ReadAnswer() {
  std::string answer;
  bool in_body = false;
  while (true) {
    const std::string line = ReadLine();
    if (line.empty()) return answer;
    answer += line;
    if (in_body) {
      if (line == ".\r\n") in_body = false;
      continue;
    }
    if (line.size() < 4) return answer;
    const std::string code = line.substr(0, 3);
    if (code == "110" || code == "111" || code == "112" || code == "113" || code == "114" ||
        code == "151" || code == "152") {
      in_body = true;
    } else if (code[0] != '1') {
      return answer;
    }
  }
}

// An answer to HEAD may state a length but carries no body, so `head` keeps this from waiting for
// bytes that never come.
std::string DictClient::ReadHttpResponse(bool head) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  size_t end;
  while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
    if (!Fill(deadline)) return "";
  }
  std::string response = buffer_.substr(0, end + 4);
  size_t length = 0;
  const std::string field = "\r\nContent-Length: ";
  const size_t at = response.find(field);
  if (at != std::string::npos && !head)
    length = std::strtoul(response.c_str() + at + field.size(), nullptr, 10);
  while (buffer_.size() < end + 4 + length) {
    if (!Fill(deadline)) return "";
  }
  response += buffer_.substr(end + 4, length);
  buffer_.erase(0, end + 4 + length);
  return response;
}

std::string DictClient::ReadToEnd(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Fill(deadline)) {
  }
  std::string all = std::move(buffer_);
  // A moved-from string has no specified content, so it is emptied explicitly.
  buffer_.clear();
  return all;
}

// Throws away whatever arrives, and is true only if the connection ended, not if the time ran out.
bool DictClient::ClosedWithin(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Fill(deadline)) buffer_.clear();
  return ended_;
}

// Closes just the sending side: the server sees the end of input while its answers can still be
// read.
void DictClient::ShutdownSending() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

}  // namespace dix::test

#endif  // DIX_LOOKIXD_PATH
