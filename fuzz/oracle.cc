/*
 * Turns a failed check into a message and an abort.
 */
#include "fuzz/oracle.h"

#include <cstdio>
#include <cstdlib>

namespace dix::fuzz {

void Violated(std::string_view what, std::string_view detail) {
  // A string_view may lack a NUL, so the precision bounds the print.
  std::fprintf(stderr, "\n==== broken promise: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(detail.size()), detail.data());
  }
  std::abort();
}

}  // namespace dix::fuzz
