#include "lookixd/set_check.h"

#include <new>
#include <system_error>
#include <thread>

#include "common/file_system.h"
#include "common/messages.h"
#include "index_format/keywords.h"
#include "index_format/layout.h"
#include "lookix/checker.h"
#include "lookix/dictionary_text.h"
#include "lookix/index_image.h"
#include "lookix/lookix_error.h"
#include "lookixd/command_parser.h"
#include "reader/dictionary_warnings.h"
#include "reader/dixread.h"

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

std::optional<std::string> CheckOne(FileSystem& fs, const std::string& path,
                                    const IndexLayout& layout,
                                    const lookix::DictionaryText& dictionary) {
  try {
    const lookix::IndexImage index = lookix::IndexImage::Load(fs, path, layout);
    std::optional<std::string> fault = lookix::CheckIndex(index, dictionary, kDefaultWordLimit);
    if (fault) return path + ": " + *fault;
  } catch (const lookix::Stop& stop) {
    return Reason(stop.message);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckSet(const std::string& dictionary_path,
                                    const std::string& forward_index,
                                    const std::string& reverse_index) {
  FileSystem& fs = RealFileSystem();
  std::optional<lookix::DictionaryText> dictionary;
  try {
    dictionary.emplace(lookix::DictionaryText::Load(fs, dictionary_path));
  } catch (const lookix::Stop& stop) {
    return Reason(stop.message);
  }
  // A UTF-8 dictionary reads as nonsense however well indexed. (A stray
  // byte in a GB2312 one is only worth LOOKIX check's warning.)
  for (const reader::DictionaryWarning& warning : reader::DictionaryWarnings(dictionary->bytes())) {
    if (warning.kind == DIX_WARN_NOT_GB2312 && IsUtf8(dictionary->bytes())) {
      return dictionary_path + ": " + warning.message;
    }
  }
  // The two indexes at once: each check rebuilds its index.
  const auto check = [&](const std::string& path, const IndexLayout& layout) {
    std::optional<std::string> fault;
    if (path.empty()) return fault;
    try {
      fault = CheckOne(fs, path, layout, *dictionary);
    } catch (const std::bad_alloc&) {
      fault = path + ": " + Reason(msg::kNotEnoughMemory);
    }
    return fault;
  };
  std::optional<std::string> forward_fault;
  bool forward_no_memory = false;
  const auto check_forward = [&] {
    try {
      forward_fault = check(forward_index, kForwardLayout);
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
  const std::optional<std::string> reverse_fault = check(reverse_index, kReverseLayout);
  if (forward.joinable()) forward.join();
  if (forward_no_memory) throw std::bad_alloc();
  return forward_fault ? forward_fault : reverse_fault;
}

}  // namespace dix::lookixd
