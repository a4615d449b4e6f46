// For the project's own programs: a reader handle of the C API on files
// they opened themselves, through the file-system seam or over bytes they
// hold in memory. Not part of the installed API.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "reader/dixread.h"
#include "reader/lookup.h"
#include "reader/reader.h"

namespace dix::reader {

/// As dix_open, on `dictionary` and the indexes given (at least one), whose
/// files become the reader's; their names are the ones messages give.
int OpenHandle(NamedFile dictionary, std::optional<NamedFile> forward,
               std::optional<NamedFile> reverse, dix_reader** reader);

/// As dix_attach_frequencies, on `frequencies`, read whole and let go.
int AttachFrequencyFile(dix_reader* reader, NamedFile frequencies);

/// As Lookup (lookup.h) on the cursor of the handle `cursor`: DIX_ENOMEM
/// when memory runs out, as every call of the C API. A kPinyin query takes
/// its table from `table`, which must be of the cursor's reader.
int LookupOn(dix_cursor* cursor, LookupQuery query, const dix_pinyin* table, size_t most,
             std::vector<Found>& found, bool& more);

}  // namespace dix::reader
