// The check a set of files passes before it is served, at start and on
// every reload: the one LOOKIX check makes. Each index is compared with the
// index its builder writes from the dictionary, so a truncated or changed
// dictionary, an index of another dictionary and a damaged posting are all
// refused; and so is a dictionary in UTF-8.
#pragma once

#include <optional>
#include <string>

#include "lookixd/set_files.h"

namespace dix::lookixd {

/// The first reason not to serve the bytes of `files` (an index without a
/// path: not served), as "FILE: reason"; none when the set is sound.
std::optional<std::string> CheckSet(const SetFiles& files);

}  // namespace dix::lookixd
