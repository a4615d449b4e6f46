#include "base/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace dix {
namespace {

// SIGPIPE too: a reader of the output that goes away ends the run as well.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Read by the handler: a lock-free atomic is safe there.
std::atomic<const char*> unfinished{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals) sigaddset(&set, sig);
  return set;
}

// Only async-signal-safe calls: unlink, sigaction, raise. The raised signal
// is held back until the handler returns, and then meets the default action.
extern "C" void OnInterrupt(int sig) {
  int saved_errno = errno;
  if (const char* path = unfinished.load()) ::unlink(path);
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  ::sigaction(sig, &plain, nullptr);
  ::raise(sig);
  errno = saved_errno;
}

}  // namespace

void RemoveUnfinishedOnInterrupt() {
  WriteErrorsPastTheFileSizeLimit();
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  action.sa_mask = InterruptSet();  // one handler at a time
  for (int sig : kSignals) {
    struct sigaction old;
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
}

void WriteErrorsPastTheFileSizeLimit() {
  ::signal(SIGXFSZ, SIG_IGN);
}

InterruptsHeld::InterruptsHeld() {
  sigset_t set = InterruptSet();
  ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

InterruptsHeld::~InterruptsHeld() {
  ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

void NoteUnfinished(const char* path) {
  unfinished.store(path);
}

void ForgetUnfinished() {
  unfinished.store(nullptr);
}

}  // namespace dix
