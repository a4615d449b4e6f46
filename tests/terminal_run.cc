/*
 * Forks a shell with its output on one end of a pseudo-terminal while the parent collects
 * everything from the other end, and only then reaps the child. Reading has to come before
 * waiting: a command that fills the terminal's buffer would block until someone reads, and so
 * never exit.
 */
#include "tests/terminal_run.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace dix::test {

TerminalResult RunOnTerminal(const std::string& command, const std::string& dir,
                             const std::vector<std::string>& environment) {
  TerminalResult result;
  int master = -1;
  int slave = -1;
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(master);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(slave, 1) < 0 || ::dup2(slave, 2) < 0 ||
        ::chdir(dir.c_str()) != 0) {
      _exit(127);
    }
    ::close(slave);
    // putenv keeps the pointer it is given, not a copy; the strings last until exec replaces the
    // process.
    for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(slave);
  if (pid < 0) {
    ::close(master);
    return result;
  }
  // Read until every holder of the terminal's other end has closed it
  // (Linux then answers EIO).
  char buffer[4096];
  // The loop can end only because the parent has closed its own slave descriptor; with that still
  // open, read would wait for ever.
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      result.screen.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::close(master);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace dix::test
