#include "lookixd/set_check.h"

#include <new>
#include <string_view>

#include "base/beside.h"
#include "base/format.h"
#include "base/memory_limit.h"
#include "base/messages.h"
#include "base/utf8.h"
#include "check/checker.h"
#include "index_format/keywords.h"
#include "index_format/layout.h"
#include "reader/dixread.h"
#include "reader/index_structure.h"
#include "reader/reader_messages.h"

namespace dix::lookixd {
namespace {

// A finding as the reason a set is refused.
std::string Refusal(const check::Finding& finding) {
  return finding.where + ": " + finding.what;
}

// `word_limit` is the forward index's, tried first; set to the one found.
std::optional<std::string> CheckOne(const SetFile& file, const IndexLayout& layout,
                                    const check::DictionaryText& dictionary, int& word_limit) {
  const check::IndexImage index = check::IndexImage::OfFile(layout, file.bytes);
  const bool forward = !layout.reverse();
  const std::optional<check::Finding> finding =
      check::CheckIndex(file.path, index, dictionary, {word_limit, forward});
  if (!finding) return std::nullopt;
  if (finding->kind == check::FindingKind::kOtherWordLimit) {
    word_limit = finding->word_limit;
    return std::nullopt;
  }
  return Refusal(*finding);
}

}  // namespace

SetCheck CheckSet(const SetFiles& files, int word_limit) {
  SetCheck result;
  result.word_limit = word_limit;
  const std::string& dictionary_path = files.dictionary.path;
  if (files.dictionary.bytes->size() > kLargestDictionary) {
    result.fault = Format(reader::msg::kTooLarge, dictionary_path);
    return result;
  }
  const check::DictionaryText dictionary(files.dictionary.bytes);
  // The two indexes beside the dictionary's own check, all three at once:
  // each index check rebuilds its index.
  const auto check_index = [&](const SetFile& file, const IndexLayout& layout, int& limit) {
    std::optional<std::string> fault;
    if (file.path.empty()) return fault;
    try {
      fault = CheckOne(file, layout, dictionary, limit);
    } catch (const std::bad_alloc&) {
      // The builders' text for it, as a reason: without its line end.
      const std::string_view no_memory = msg::kNotEnoughMemory;
      fault = file.path + ": " + std::string(no_memory.substr(0, no_memory.find('\n')));
    }
    return fault;
  };
  // A UTF-8 dictionary reads as nonsense however well indexed: the reason
  // before any the indexes give. (A stray byte in a GB2312 one is only
  // worth LOOKIX check's warning.)
  const auto check_dictionary = [&] {
    for (const check::Finding& warning : check::CheckDictionary(dictionary_path, dictionary)) {
      if (warning.warning == DIX_WARN_NOT_GB2312 && IsUtf8(dictionary.bytes())) {
        result.fault = Refusal(warning);
      }
      if (warning.warning == DIX_WARN_ORDER) result.out_of_order = true;
    }
  };
  std::optional<std::string> forward_fault;
  const auto check_forward = [&] {
    forward_fault = check_index(files.forward, kForwardLayout, result.word_limit);
  };
  std::optional<std::string> reverse_fault;
  const auto check_reverse = [&] {
    int no_limit = kDefaultWordLimit;  // a reverse index has none
    reverse_fault = check_index(files.reverse, kReverseLayout, no_limit);
  };
  // Under a memory limit, where each thread's stack takes from it and
  // less is held one after the other, all on this thread.
  if (UnderMemoryLimit()) {
    check_dictionary();
    check_forward();
    check_reverse();
    if (!result.fault) result.fault = forward_fault ? forward_fault : reverse_fault;
    return result;
  }
  Beside forward(check_forward);
  Beside reverse(check_reverse);
  check_dictionary();
  JoinAll({&forward, &reverse});
  if (!result.fault) result.fault = forward_fault ? forward_fault : reverse_fault;
  return result;
}

}  // namespace dix::lookixd
