// How a program ends when its console output could not all be written: a
// result nobody received is no success.
#pragma once

#include "base/console.h"

namespace dix {

/// Finishes `console`, the output of a run that ended with `status`. When some
/// of that output could not be written (a full disk, a closed pipe end, a
/// file size limit), says so on `errors` as `program` and returns
/// `failed_status`; otherwise returns `status`. Files the run wrote are not
/// touched: they were complete or never put in place.
int CloseOutput(const char* program, Console& console, Console& errors, int status,
                int failed_status);

}  // namespace dix
