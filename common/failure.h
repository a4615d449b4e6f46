// The end of a run on error. The code that meets an error raises a Failure
// carrying the system's message; the program's entry point prints it and
// exits with status 1, after the destructors on the way have removed any
// unfinished index file.
#pragma once

#include <string>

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

/// Ends the run with `message`.
[[noreturn]] inline void Fail(std::string message) {
  throw Failure(std::move(message));
}

}  // namespace dix
