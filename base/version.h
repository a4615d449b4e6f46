// The version of the programs, set once for the whole project by its build.
#pragma once

namespace dix {

inline constexpr const char* kVersion = DIX_PROGRAM_VERSION;

}  // namespace dix
