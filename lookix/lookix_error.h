// How a LOOKIX command ends early: the code that meets a usage or I/O error
// throws the Failure every program ends with, carrying the message and the
// exit status; RunLookix prints the message on standard error.
#pragma once

#include <string>
#include <utility>

#include "base/failure.h"

namespace dix::lookix {

/// Exit statuses: found / index OK; not found / fault found; usage or I/O.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusNotFound = 1;
inline constexpr int kStatusFault = 1;
inline constexpr int kStatusTrouble = 2;

/// Ends the command with `message` and `status`. (No memory reserve to give
/// back, unlike Fail: LOOKIX holds none.)
[[noreturn]] inline void StopWith(int status, std::string message) {
  throw Failure(std::move(message), status);
}

}  // namespace dix::lookix
