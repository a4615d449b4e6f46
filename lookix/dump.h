// An index as text, one line per key or slot, for reading and for diffing
// two indexes.
#pragma once

#include "base/console.h"
#include "check/index_image.h"

namespace dix::lookix {

/// Prints a line per key ("key 17: 120 345") or slot ("slot 0 1601 first
/// 87: 120 345", with its QWM code and first-entry value), empty ones too.
/// REQUIRES: `index` has no structure fault.
void DumpIndex(const check::IndexImage& index, Console& out);

}  // namespace dix::lookix
