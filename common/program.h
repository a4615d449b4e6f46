// The end of every program: a run that completes exits 0; one that ends
// with a Failure prints its message and exits 1.
#pragma once

#include <new>

#include "common/console.h"
#include "common/failure.h"
#include "common/messages.h"

namespace dix {

/// Runs `body` and returns the process exit status.
template <class Body>
int RunProgram(Console& console, Body body) {
  int status = 0;
  try {
    body();
  } catch (const Failure& failure) {
    console.Print("%s", failure.message());
    status = 1;
  } catch (const std::bad_alloc&) {
    console.Print("%s", msg::kNotEnoughMemory);
    status = 1;
  }
  console.Flush();
  return status;
}

}  // namespace dix
