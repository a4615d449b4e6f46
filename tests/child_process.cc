/*
 * Starts a program through fork and exec with its output on a pipe, then gathers that output
 * without blocking. Reading, waiting and reaping share the pipe's read end, the collected text and
 * a flag saying the child has been reaped. FinishAll drives the end of a run: it alternates
 * between draining each pipe and asking whether that child has exited, so children that depend on
 * one another can all proceed.
 */
#include "tests/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace dix::test {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point After(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The state letter of /proc/PID/stat: R running, S asleep, T stopped, ...
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself contain ")" or spaces, so the last ")"
  // is the one to trust: "12 (a) b) S 1" gives S. An unreadable or short file gives '?'.
  size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& dir, int pipe_bytes,
                           const std::function<void()>& before_exec) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // Set before the fork, so the child can't write into a pipe of the default size.
  if (pipe_bytes > 0) ::fcntl(fds[0], F_SETPIPE_SZ, pipe_bytes);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    // Ignored signals and the signal mask survive exec, so both are reset here.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (before_exec) before_exec();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // Non-blocking applies to the read end alone; the child's writes still block when the pipe is
  // full.
  out_ = fds[0];
  ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  // Once reaped, the pid may belong to another process, so it must not be signalled again.
  if (!ended_) {
    ::kill(pid_, SIGKILL);
    int status;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (out_ >= 0) ::close(out_);
}

void ChildProcess::Pump() {
  if (out_ < 0) return;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the output, a negative result usually an empty pipe; neither leaves
    // anything to take now.
    if (n <= 0) return;
    output_.append(chunk, static_cast<size_t>(n));
  }
}

bool ChildProcess::ReadUntil(const std::string& text, double seconds) {
  const Clock::time_point end = After(seconds);
  // A page at a time, so that reading stops soon after the text.
  char chunk[4096];
  for (;;) {
    // Searches everything gathered, since the text may straddle two reads or have arrived earlier.
    if (output_.find(text) != std::string::npos) return true;
    if (Clock::now() > end) return false;
    ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n > 0) {
      output_.append(chunk, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return false;  // the output has ended
    if (errno == EAGAIN) {
      struct pollfd p = {out_, POLLIN, 0};
      ::poll(&p, 1, 10);
    }
  }
}

bool ChildProcess::WaitUntilAsleep(double seconds) {
  const Clock::time_point end = After(seconds);
  int asleep = 0;
  // Asleep several times in a row: not a passing wait for the disk.
  while (asleep < 5) {
    if (Clock::now() > end) return false;
    // Any other state starts the count again; five samples 20 ms apart span at least 80 ms.
    asleep = ProcessState(pid_) == 'S' ? asleep + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void ChildProcess::CloseOutput() {
  ::close(out_);
  // Pump and the destructor skip a negative descriptor, and poll ignores it.
  out_ = -1;
}

ChildProcess::End ChildProcess::Finish() {
  return FinishAll({this})[0];
}

bool ChildProcess::Ended(End* end) {
  int status = 0;
  pid_t got;
  while ((got = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (got != pid_) return false;
  ended_ = true;
  Pump();  // what it wrote last
  // Only one half applies: exit code 3 gives status 3 and signal 0, SIGKILL gives status -1 and
  // signal 9.
  if (WIFEXITED(status)) end->status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end->signal = WTERMSIG(status);
  return true;
}

std::vector<ChildProcess::End> ChildProcess::FinishAll(const std::vector<ChildProcess*>& children) {
  std::vector<End> ends(children.size());
  std::vector<bool> done(children.size(), false);
  for (size_t left = children.size(); left > 0;) {
    std::vector<struct pollfd> polls;
    for (size_t i = 0; i < children.size(); ++i) {
      if (done[i]) continue;
      // Drained before the check, because a child blocked on a full pipe can't exit.
      children[i]->Pump();
      if (children[i]->Ended(&ends[i])) {
        done[i] = true;
        --left;
        continue;
      }
      polls.push_back({children[i]->out_, POLLIN, 0});
    }
    // The timeout is needed because an exit need not show up on the pipe, as after CloseOutput.
    if (!polls.empty()) ::poll(polls.data(), polls.size(), 5);
  }
  return ends;
}

bool HoldsFileLock(pid_t pid, const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // Lines read "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF".
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, file;
    long holder = 0;
    fields >> number >> kind >> mode >> access >> holder >> file;
    // A waiter's line has "->" in the second field, so only actual holders pass.
    if (kind != "FLOCK" || holder != pid) continue;
    size_t colon = file.rfind(':');
    if (colon != std::string::npos &&
        std::stoull(file.substr(colon + 1)) == static_cast<unsigned long long>(st.st_ino))
      return true;
  }
  return false;
}

}  // namespace dix::test
