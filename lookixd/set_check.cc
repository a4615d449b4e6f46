#include "lookixd/set_check.h"

#include <new>
#include <system_error>
#include <thread>

#include "base/failure.h"
#include "base/format.h"
#include "base/messages.h"
#include "base/utf8.h"
#include "check/checker.h"
#include "check/dictionary_text.h"
#include "check/index_image.h"
#include "index_format/keywords.h"
#include "index_format/layout.h"
#include "lookix/lookix_error.h"
#include "reader/dictionary_warnings.h"
#include "reader/dixread.h"
#include "reader/index_structure.h"
#include "reader/reader_messages.h"

namespace dix::lookixd {
namespace {

/// A LOOKIX message without the program's name and the line end.
std::string Reason(std::string message) {
  const size_t colon = message.find(": ");
  if (colon != std::string::npos && message.compare(0, colon, "LOOKIX") == 0) {
    message.erase(0, colon + 2);
  }
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

std::optional<std::string> CheckOne(const SetFile& file, const IndexLayout& layout,
                                    const lookix::DictionaryText& dictionary) {
  try {
    const uint64_t largest = reader::LargestIndex(layout);
    const std::shared_ptr<const std::string>& bytes = file.bytes;
    const lookix::IndexImage index =
        bytes->size() > largest
            ? lookix::IndexImage(layout, bytes->substr(0, static_cast<size_t>(largest)), true)
            : lookix::IndexImage(layout, bytes);
    std::optional<std::string> fault = lookix::CheckIndex(index, dictionary, kDefaultWordLimit);
    if (fault) return file.path + ": " + *fault;
  } catch (const Failure& stop) {
    return Reason(stop.message());
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckSet(const SetFiles& files) {
  const std::string& dictionary_path = files.dictionary.path;
  if (files.dictionary.bytes->size() > kLargestDictionary) {
    return Format(reader::msg::kTooLarge, dictionary_path);
  }
  const lookix::DictionaryText dictionary(files.dictionary.bytes);
  // A UTF-8 dictionary reads as nonsense however well indexed. (A stray
  // byte in a GB2312 one is only worth LOOKIX check's warning.)
  for (const reader::DictionaryWarning& warning : reader::DictionaryWarnings(dictionary.bytes())) {
    if (warning.kind == DIX_WARN_NOT_GB2312 && IsUtf8(dictionary.bytes())) {
      return dictionary_path + ": " + warning.message;
    }
  }
  // The two indexes at once: each check rebuilds its index.
  const auto check = [&](const SetFile& file, const IndexLayout& layout) {
    std::optional<std::string> fault;
    if (file.path.empty()) return fault;
    try {
      fault = CheckOne(file, layout, dictionary);
    } catch (const std::bad_alloc&) {
      fault = file.path + ": " + Reason(msg::kNotEnoughMemory);
    }
    return fault;
  };
  std::optional<std::string> forward_fault;
  bool forward_no_memory = false;
  const auto check_forward = [&] {
    try {
      forward_fault = check(files.forward, kForwardLayout);
    } catch (...) {
      forward_no_memory = true;  // even for the message: told after the join
    }
  };
  std::jthread forward;
  try {
    forward = std::jthread(check_forward);
  } catch (const std::system_error&) {
    check_forward();  // no room for another thread: one after the other
  }
  const std::optional<std::string> reverse_fault = check(files.reverse, kReverseLayout);
  if (forward.joinable()) forward.join();
  if (forward_no_memory) throw std::bad_alloc();
  return forward_fault ? forward_fault : reverse_fault;
}

}  // namespace dix::lookixd
