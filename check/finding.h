// What a check finds, as data: the file it is about, what it found in one
// line (without a program's name or a line end), of which kind and how
// bad. LOOKIX prints findings as its check lines, LOOKIXD gives one as the
// reason it refuses a set; neither takes a text apart.
#pragma once

#include <string>
#include <vector>

namespace dix::check {

enum class Severity {
  kNote,     ///< no fault: the index is sound, but worth knowing about
  kWarning,  ///< about the dictionary itself, no fault of an index
  kFault,    ///< the index is not what a build of the dictionary writes
};

enum class FindingKind {
  kDictionary,        ///< what the dictionary shows (the reader's warnings)
  kStructure,         ///< the index's table, slots or trailer are unsound
  kSlot,              ///< a slot's items or first-entry value do not fit the dictionary
  kBuildFails,        ///< a build of the dictionary fails, so nothing to compare with
  kDiffersFromBuild,  ///< sound, but not what a build of the dictionary writes
  kOtherWordLimit,    ///< what a build with another word limit writes
};

struct Finding {
  FindingKind kind;
  Severity severity;
  std::string where;   ///< the file's path
  std::string what;    ///< what was found; empty for kOtherWordLimit
  int word_limit = 0;  ///< kOtherWordLimit: the limit the index was built with
  int warning = 0;     ///< kDictionary: the reader's warning code (DIX_WARN_...)
};

using Findings = std::vector<Finding>;

}  // namespace dix::check
