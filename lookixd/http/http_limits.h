// The sizes an HTTP request may have, for the server and the fuzz harness.
#pragma once

#include <cstddef>

namespace dix::lookixd {

/// The largest request line with its headers, in bytes.
inline constexpr size_t kHttpHeaderLimit = 16 * 1024;
/// The longest request target, in bytes.
inline constexpr size_t kHttpTargetLimit = 4 * 1024;
/// The largest request body (no route takes one; a form may carry a few).
inline constexpr size_t kHttpBodyLimit = 16 * 1024;

}  // namespace dix::lookixd
