// WORDIX on arbitrary dictionaries, arguments and memory budgets.
#include <cstddef>
#include <cstdint>

#include "builder/builder_values.h"
#include "fuzz/builder_harness.h"
#include "wordix/wordix_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dix::fuzz::FuzzBuilder(dix::kForwardBuilder, dix::RunWordix, data, size);
  return 0;
}
