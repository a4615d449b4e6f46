// How a LOOKIX command ends early: the code that meets a usage or I/O error
// throws a Stop carrying the message and the exit status; RunLookix prints
// the message on standard error.
#pragma once

#include <string>
#include <utility>

namespace dix::lookix {

/// Exit statuses: found / index OK; not found / fault found; usage or I/O.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusNotFound = 1;
inline constexpr int kStatusFault = 1;
inline constexpr int kStatusTrouble = 2;

struct Stop {
  int status;
  std::string message;
};

[[noreturn]] inline void StopWith(int status, std::string message) {
  throw Stop{status, std::move(message)};
}

}  // namespace dix::lookix
