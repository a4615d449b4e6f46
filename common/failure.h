// The end of a run on error. The code that meets an error raises a Failure
// carrying the system's message; the program's entry point prints it and
// exits with status 1, after the destructors on the way have removed any
// unfinished index file.
#pragma once

#include <string>

#include "common/memory_reserve.h"

namespace dix {

class Failure {
 public:
  explicit Failure(std::string message) : message_(std::move(message)) {}
  /// The full text to print on standard output, line end included where the
  /// message has one.
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

/// Ends the run with `message`. The run's memory reserve goes first, so that
/// the throw finds heap even when the failure met a full one.
[[noreturn]] inline void Fail(std::string message) {
  MemoryReserve::Release();
  throw Failure(std::move(message));
}

}  // namespace dix
