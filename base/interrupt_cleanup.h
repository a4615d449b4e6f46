// An interrupted build (SIGINT, SIGTERM, SIGHUP, or SIGPIPE when the reader of
// its output goes away) removes the unfinished index file it is writing, so that only the previous
// index stays, and then ends by the same signal, as it would have without the handler. Temporary
// files stay, as after any failed run.
#pragma once

#include <signal.h>

namespace dix {

/// Installs the handlers; a signal that is ignored (as under nohup) stays
/// ignored. Writes past a file size limit fail too (WriteErrorsPastTheFileSizeLimit).
/// For the programs' main only.
void RemoveUnfinishedOnInterrupt();

/// A write past the file size limit (ulimit -f) fails with EFBIG, as on a
/// full disk, instead of killing the program by SIGXFSZ in the middle of a
/// file: the run ends with its status and message, and leaves nothing
/// unfinished. For the programs' main only.
void WriteErrorsPastTheFileSizeLimit();

/// Holds back the three signals until the object goes, so that a file is
/// never made or renamed without being noted or forgotten with it.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t saved_;
};

/// The file an interrupt removes: `path` must stay valid until
/// ForgetUnfinished. One at a time.
void NoteUnfinished(const char* path);
void ForgetUnfinished();

}  // namespace dix
