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

/// What the check of a set found.
struct SetCheck {
  /// The first reason not to serve the set, as "FILE: reason"; none when
  /// it is sound.
  std::optional<std::string> fault;
  /// The word limit the forward index was built with: the one tried, or
  /// the one a build found. Lookups and suggestions must use it.
  int word_limit = 0;
  /// Whether the dictionary's headwords are out of order somewhere: the
  /// Chinese lookups must then take the reader's table.
  bool out_of_order = false;
};

/// Checks the bytes of `files` (an index without a path: not served). The
/// forward index is compared with a build of word limit `word_limit` (the
/// one the frequency file records, else the default), and when it is not
/// that build, with builds of other limits, as LOOKIX check does: an index
/// of another limit is sound.
SetCheck CheckSet(const SetFiles& files, int word_limit);

}  // namespace dix::lookixd
