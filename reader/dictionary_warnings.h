// What a publisher should know about a dictionary before shipping its
// indexes: things no index can be blamed for, but lookups suffer from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dix::reader {

struct DictionaryWarning {
  int kind;  ///< DIX_WARN_ORDER, DIX_WARN_NO_END or DIX_WARN_NOT_GB2312
  std::string message;
};

/// The first entry line of the reverse builder whose headword sorts before
/// the one before it: its line number (from 1) and offset.
std::optional<std::pair<long, long>> FirstOutOfOrder(std::string_view bytes);

/// The warnings for the whole dictionary `bytes`, each kind at most once,
/// in the order of the kinds' values.
std::vector<DictionaryWarning> DictionaryWarnings(std::string_view bytes);

}  // namespace dix::reader
