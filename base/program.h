// The end of every builder and DICCONV: a run that completes exits 0; one
// that ends with a Failure prints its message and exits with its status.
#pragma once

#include <new>

#include "base/console.h"
#include "base/failure.h"
#include "base/memory_reserve.h"
#include "base/messages.h"

namespace dix {

/// Runs `body` and returns the process exit status. Whatever fails to get
/// memory in the body ends it with "Not enough memory!": the console takes
/// none, and the reserve pays for the exception.
template <class Body>
int RunProgram(Console& console, Body body) {
  MemoryReserve reserve;
  if (!reserve.held()) {
    // Not even a throw could be paid for.
    console.Print("%s", msg::kNotEnoughMemory);
    console.Flush();
    return 1;
  }
  int status = 0;
  try {
    body();
  } catch (const Failure& failure) {
    console.Print("%s", failure.message());
    status = failure.status();
  } catch (const std::bad_alloc&) {
    console.Print("%s", msg::kNotEnoughMemory);
    status = 1;
  }
  console.Flush();
  return status;
}

}  // namespace dix
