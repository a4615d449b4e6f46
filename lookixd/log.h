// Log lines on standard error, each written whole with one system call so
// that lines from different threads never mix.
#pragma once

#include <string_view>

namespace dix::lookixd {

/// Writes `line` (which ends in its own line feed) to standard error.
void Log(std::string_view line);

}  // namespace dix::lookixd
