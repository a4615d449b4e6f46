// How a harness reports a broken promise: libFuzzer takes the abort as a
// finding and keeps the input that caused it.
#pragma once

#include <string_view>

namespace dix::fuzz {

/// Prints `what` and `detail` on standard error and aborts.
[[noreturn]] void Violated(std::string_view what, std::string_view detail = {});

/// Violated(what, detail) unless `holds`.
inline void Require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) Violated(what, detail);
}

}  // namespace dix::fuzz
