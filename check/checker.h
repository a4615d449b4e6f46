// The integrity check of an index against its dictionary.
#pragma once

#include <optional>
#include <string>

#include "check/dictionary_text.h"
#include "check/finding.h"
#include "check/index_image.h"
#include "index_format/keywords.h"

namespace dix::check {

/// How an index is checked: against a build with `word_limit`; with
/// `other_limits`, a forward index that is not that build is also compared
/// with builds of other word limits.
struct IndexCheck {
  int word_limit = kDefaultWordLimit;
  bool other_limits = false;
};

/// The first fault of `image` as the index `path` of `dictionary`, in this
/// order: its structure (kStructure); every slot's items against the
/// dictionary (kSlot); then every slot compared with the index a build of
/// the dictionary writes, first-entry value and items, and finally the
/// whole file byte for byte (kBuildFails, kDiffersFromBuild). With
/// `how.other_limits`, an index that a build with another word limit writes
/// exactly is no fault but a note (kOtherWordLimit) naming that limit.
/// None when the index is exactly what a build writes.
std::optional<Finding> CheckIndex(const std::string& path, const IndexImage& image,
                                  const DictionaryText& dictionary, const IndexCheck& how);

/// What the dictionary `path` shows of itself, as warnings (kDictionary,
/// the reader's warning code in `warning`): no fault of an index.
Findings CheckDictionary(const std::string& path, const DictionaryText& dictionary);

}  // namespace dix::check
