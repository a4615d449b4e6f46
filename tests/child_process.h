// A built program run in the background, for tests that need to act while it
// runs: read its output as it comes, stop it, signal it, start another.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace dix::test {

class ChildProcess {
 public:
  /// Starts `program` with `args` in `dir`, its standard output and error
  /// going into one pipe, standard input from /dev/null. With `pipe_bytes`
  /// the pipe holds only that much (at least a page), so that the program
  /// soon waits on its output when it is not read. SIGINT, SIGTERM and SIGHUP
  /// have their default action in the child, whatever this process has.
  /// `before_exec` runs in the child just before exec (to set resource
  /// limits, say).
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::string& dir, int pipe_bytes = 0,
               const std::function<void()>& before_exec = nullptr);
  /// Kills the program when it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  /// Takes what output is there, without waiting.
  void Pump();
  /// Reads output until it holds `text`, and no further than the page it
  /// came in: false when the output ends or `seconds` pass first.
  bool ReadUntil(const std::string& text, double seconds = 120);
  /// Everything read so far.
  const std::string& output() const { return output_; }

  /// Waits, without reading its output, until the program sleeps (waiting
  /// for its output to be read, or for a lock); false after `seconds`.
  bool WaitUntilAsleep(double seconds = 120);

  /// Stops reading the output for good, as a reader that goes away.
  void CloseOutput();

  struct End {
    int status = -1;  ///< exit status, or -1 when a signal ended it
    int signal = 0;   ///< the signal that ended it, or 0
  };
  /// Reads the rest of the output and waits for the program to end.
  End Finish();
  /// Finish for several programs at once, reading all their outputs as
  /// they come (one may wait for another that waits for its output to be
  /// read).
  static std::vector<End> FinishAll(const std::vector<ChildProcess*>& children);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  /// Takes the end when the program has ended, without waiting.
  bool Ended(End* end);

  bool ended_ = false;
  std::string output_;
};

/// Whether process `pid` holds a whole-file lock (flock) on the file at `path`.
bool HoldsFileLock(pid_t pid, const std::string& path);

}  // namespace dix::test
