// For the project's own programs: a reader handle of the C API on files
// they opened themselves, through the file-system seam or over bytes they
// hold in memory. Not part of the installed API.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "reader/dixread.h"
#include "reader/lookup.h"
#include "reader/reader.h"

namespace dix::reader {

/// As dix_open, on `dictionary` and the indexes given (at least one), whose
/// files become the reader's; their names are the ones messages give. A
/// reader that holds the dictionary in memory gives its bytes as `resident`
/// (they must stay until dix_close): lookups then take their bytes from
/// there, and English ones their lines from MakeKeywordTable's table.
int OpenHandle(NamedFile dictionary, std::optional<NamedFile> forward,
               std::optional<NamedFile> reverse, dix_reader** reader,
               std::string_view resident = {});

/// Makes for the reader of `reader`, which holds its dictionary in memory,
/// the table of its keywords found with `word_limit`: English lookups under
/// that limit take their lines from it, and read no hash collisions. Returns
/// DIX_OK (doing nothing for a reader that does not hold its dictionary),
/// DIX_ENOMEM or DIX_EMISUSE. Lookups may run meanwhile on a reader that
/// has no table yet (they read the index until it is made); REQUIRES: no
/// other call of this meanwhile, and none on a reader that has a table
/// while a lookup runs.
int MakeKeywordTable(dix_reader* reader, int word_limit);

/// Tells the reader of `reader` that a read of its whole dictionary found
/// headwords out of order (as dix_check_dictionary does when it finds
/// them): its Chinese lookups take the headword table from now on.
/// REQUIRES: no lookup runs meanwhile.
void MarkOutOfOrder(dix_reader* reader);

/// As dix_attach_frequencies, on `frequencies`, read whole and let go.
int AttachFrequencyFile(dix_reader* reader, NamedFile frequencies);

/// As Lookup (lookup.h) on the cursor of the handle `cursor`: DIX_ENOMEM
/// when memory runs out, as every call of the C API. A kPinyin query takes
/// its table from `table`, which must be of the cursor's reader.
int LookupOn(dix_cursor* cursor, LookupQuery query, const dix_pinyin* table, size_t most,
             std::vector<Found>& found, bool& more);

}  // namespace dix::reader
