// The end of a run on error, in every program. The code that meets an error
// raises a Failure carrying the system's message and the exit status; the
// program's entry point prints it and exits with that status (1 for the
// builders and DICCONV; LOOKIX tells usage and I/O errors, 2, from faults
// found, 1), after the destructors on the way have removed any unfinished
// index file.
#pragma once

#include <string>
#include <utility>

#include "base/memory_reserve.h"

namespace dix {

class Failure {
 public:
  explicit Failure(std::string message, int status = 1)
      : message_(std::move(message)), status_(status) {}
  /// The full text to print, line end included where the message has one.
  const std::string& message() const { return message_; }
  /// The exit status the run ends with.
  int status() const { return status_; }

 private:
  std::string message_;
  int status_;
};

/// Ends the run with `message`. The run's memory reserve goes first, so that
/// the throw finds heap even when the failure met a full one.
[[noreturn]] inline void Fail(std::string message) {
  MemoryReserve::Release();
  throw Failure(std::move(message));
}

}  // namespace dix
