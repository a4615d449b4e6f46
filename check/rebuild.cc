#include "check/rebuild.h"

#include <new>
#include <string_view>

#include "base/console.h"
#include "base/failure.h"
#include "base/messages.h"
#include "builder/block_allocator.h"
#include "check/memory_file_system.h"
#include "hanzix/hanzix_run.h"
#include "wordix/wordix_run.h"

namespace dix::check {
namespace {

constexpr const char* kDictionaryName = "dictionary";
constexpr const char* kIndexName = "index";

// A builder's message as a fault names it: without the blank lines and line
// end around it.
std::string FaultText(std::string_view message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
    message.remove_suffix(1);
  }
  while (!message.empty() && message.front() == '\n') message.remove_prefix(1);
  return std::string(message);
}

}  // namespace

Rebuilt RebuildIndex(const IndexLayout& values, std::shared_ptr<const std::string> dictionary,
                     int word_limit) {
  MemoryFileSystem fs;
  fs.Share(kDictionaryName, std::move(dictionary));
  HeapAllocator heap;
  Console quiet(-1);
  try {
    if (values.reverse()) {
      ReverseSettings settings;
      settings.dictionary = kDictionaryName;
      settings.index = kIndexName;
      BuildReverseIndex(settings, fs, heap, quiet);
    } else {
      ForwardSettings settings;
      settings.dictionary = kDictionaryName;
      settings.index = kIndexName;
      settings.word_limit = word_limit;
      BuildForwardIndex(settings, fs, heap, quiet);
    }
  } catch (const Failure& failure) {
    // A build short of memory says nothing of the index: the check itself
    // cannot be done.
    if (failure.message() == msg::kNotEnoughMemory) throw std::bad_alloc();
    return {std::nullopt, FaultText(failure.message())};
  }
  const std::string* index = fs.Get(kIndexName);
  if (index == nullptr) return {std::nullopt, FaultText(msg::kWritingError)};
  return {*index, {}};
}

}  // namespace dix::check
