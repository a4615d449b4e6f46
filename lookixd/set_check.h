// The check a set of files passes before it is served, at start and on
// every reload: the one LOOKIX check makes. Each index is compared with the
// index its builder writes from the dictionary, so a truncated or changed
// dictionary, an index of another dictionary and a damaged posting are all
// refused; and so is a dictionary in UTF-8.
#pragma once

#include <optional>
#include <string>

namespace dix::lookixd {

/// The first reason not to serve `dictionary` with `forward_index` and
/// `reverse_index` (an empty name: that index is not served), as
/// "FILE: reason"; none when the set is sound.
std::optional<std::string> CheckSet(const std::string& dictionary, const std::string& forward_index,
                                    const std::string& reverse_index);

}  // namespace dix::lookixd
