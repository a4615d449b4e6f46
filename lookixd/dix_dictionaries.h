// The databases LOOKIXD serves, read through libdixread: en-zh through the
// forward index (English words to the lines that hold them), zh-en through
// the reverse index (Chinese words to the lines whose headword is, begins
// with or holds them).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "base/file_system.h"
#include "lookixd/answer_cache.h"
#include "lookixd/dictionaries.h"

namespace dix::lookixd {

/// Opens `dictionary` with the indexes that are not empty names; each is
/// checked as it is opened. Throws Failure saying which file is at fault.
/// The set keeps the lines of its lookups in `cache` (none: not kept),
/// which other sets may share.
std::shared_ptr<const Dictionaries> OpenDictionaries(const std::string& dictionary,
                                                     const std::string& forward_index,
                                                     const std::string& reverse_index,
                                                     std::shared_ptr<AnswerCache> cache = nullptr,
                                                     FileSystem& fs = RealFileSystem());

}  // namespace dix::lookixd
