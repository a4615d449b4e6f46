/*
 * Makes an index in memory by running the builder itself, RunHanzix or RunWordix as the layout
 * asks, on a file system that holds just the dictionary. The index is then read back from there;
 * on failure the builder's last message is returned in its place.
 */
#include "lookix/rebuild.h"

#include <string_view>

#include "common/block_allocator.h"
#include "common/builder_values.h"
#include "common/console.h"
#include "hanzix/hanzix_run.h"
#include "lookix/memory_file_system.h"
#include "wordix/wordix_run.h"

namespace dix::lookix {
namespace {

constexpr const char* kDictionaryName = "dictionary";
constexpr const char* kIndexName = "index";

// The builder's message is what it printed last, after the progress lines
// (which end in a carriage return) and any blank lines.
std::string LastMessage(std::string_view output) {
  size_t cr = output.rfind('\r');
  if (cr != std::string_view::npos) output.remove_prefix(cr + 1);
  // Trailing line ends must go first, or the search below would stop at the last of them and leave
  // nothing: "a\nb\n" gives "b".
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
    output.remove_suffix(1);
  }
  size_t lf = output.rfind('\n');
  if (lf != std::string_view::npos) output.remove_prefix(lf + 1);
  return std::string(output);
}

}  // namespace

Rebuilt RebuildIndex(const IndexLayout& values, const std::string& dictionary, int word_limit) {
  MemoryFileSystem fs;
  fs.Put(kDictionaryName, dictionary);
  HeapAllocator heap;
  Console quiet(-1);
  const std::string limit = std::to_string(word_limit);
  int status;
  if (values.reverse()) {
    const char* argv[] = {kReverseBuilder.name, kDictionaryName, kIndexName};
    status = RunHanzix(3, argv, fs, heap, quiet);
  } else {
    const char* argv[] = {kForwardBuilder.name, kDictionaryName, kIndexName, limit.c_str()};
    status = RunWordix(4, argv, fs, heap, quiet);
  }
  const std::string* index = fs.Get(kIndexName);
  // Status 0 is not enough: the index must also be there, since it is dereferenced next.
  if (status != 0 || index == nullptr) return {std::nullopt, LastMessage(quiet.captured())};
  return {*index, {}};
}

}  // namespace dix::lookix
