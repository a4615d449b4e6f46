// LOOKIX on arbitrary index and dictionary bytes: every command must end
// with one of its statuses, read nothing outside the files (the sanitizers
// see to that), print only lines of the dictionary, and call an index OK
// only when it is exactly what a build of the dictionary writes (with the
// word limit given, or the smallest other one, which check then reports).
//
// Input: a byte of flags (bits 0-1 the command: word, hanzi, check, dump;
// bit 2 the reverse layout for check; bit 3 --raw; bit 4 a UTF-8 terminal;
// bit 5 --words with the next byte), that byte, the query ended by a NUL,
// three bytes of dictionary length, the dictionary, then the index.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/format.h"
#include "builder/builder_values.h"
#include "check/index_image.h"
#include "check/memory_file_system.h"
#include "check/rebuild.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/oracle.h"
#include "index_format/keywords.h"
#include "lookix/lookix_messages.h"
#include "lookix/lookix_run.h"

namespace {

using dix::fuzz::Require;

constexpr const char* kDictionary = "dictionary";
constexpr const char* kIndex = "index";

// Whether every line of `output` stands in `dictionary` (a printed line may
// be a later piece of a long one, and gains a line feed when it has none).
bool OnlyDictionaryLines(std::string_view output, std::string_view dictionary) {
  while (!output.empty()) {
    size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    if (dictionary.find(line) == std::string_view::npos) return false;
    output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
  }
  return true;
}

// The word limit `check` reported the index was built with, when it did
// (kCheckOtherLimit, the last line of its output).
std::optional<int> OtherWordLimit(const std::string& printed) {
  const std::string start = std::string(kIndex) + ": OK, built with word limit ";
  const size_t at = printed.rfind(start);
  if (at == std::string::npos) return std::nullopt;
  const int limit = std::atoi(printed.c_str() + at + start.size());
  Require(
      printed.compare(at, std::string::npos,
                      dix::Format(dix::lookix::msg::kCheckOtherLimit, kIndex, limit, limit)) == 0,
      "a word limit reported otherwise than as kCheckOtherLimit", printed);
  return limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dix::fuzz::FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  const std::string words = std::to_string(input.Byte());
  const std::string query = input.Text(16);
  const std::string dictionary = input.Bytes(input.Little(3));
  const std::string index = input.Rest();

  const int command = flags & 3;
  const bool reverse = command == 1 || (command == 2 && (flags & 4) != 0);
  const bool raw = (flags & 8) != 0;
  const bool utf8 = (flags & 16) != 0;
  const bool word_limit_given = (flags & 32) != 0;
  const dix::lookix::Terminal terminal{utf8, (flags & 64) != 0};

  // The options first, then "--": a query that starts with a dash is still
  // the query.
  std::vector<const char*> argv = {"LOOKIX"};
  if (raw) argv.push_back("--raw");
  if (word_limit_given) argv.insert(argv.end(), {"--words", words.c_str()});
  argv.push_back("--");
  switch (command) {
    case 0:
      argv.insert(argv.end(), {"word", query.c_str(), kDictionary, kIndex});
      break;
    case 1:
      argv.insert(argv.end(), {"hanzi", query.c_str(), kDictionary, kIndex});
      break;
    case 2:
      argv.insert(argv.end(),
                  {"check", kDictionary, reverse ? "-" : kIndex, reverse ? kIndex : "-"});
      break;
    default:
      argv.insert(argv.end(), {"dump", kIndex});
      break;
  }

  dix::check::MemoryFileSystem fs;
  fs.Put(kDictionary, dictionary);
  fs.Put(kIndex, index);
  dix::Console out(-1);
  dix::Console err(-1);
  const int status =
      dix::lookix::RunLookix(static_cast<int>(argv.size()), argv.data(), fs, terminal, out, err);
  const std::string& printed = out.captured();
  Require(status >= 0 && status <= 2, "an exit status other than 0, 1 or 2", err.captured());
  // A fault found by check is reported on standard output; every other
  // status but 0 comes with a message.
  const bool fault_reported = command == 2 && status == 1 && !printed.empty();
  Require(status == 0 || fault_reported || !err.captured().empty(), "a failure without a message",
          printed);
  Require(*fs.Get(kDictionary) == dictionary && *fs.Get(kIndex) == index && fs.count() == 2,
          "LOOKIX changed its files");
  if (status != 0) return 0;

  if (command <= 1 && (raw || !utf8)) {
    Require(OnlyDictionaryLines(printed, dictionary), "a line printed that the dictionary lacks",
            printed);
  }
  if (command == 3) {
    const dix::IndexLayout* values = dix::check::IndexImage::LayoutOf(index);
    Require(values != nullptr && std::count(printed.begin(), printed.end(), '\n') == values->keys,
            "a dump without a line per key", printed);
  }
  if (command == 2) {
    const dix::IndexLayout& values = reverse ? dix::kReverseLayout : dix::kForwardLayout;
    const int given = word_limit_given ? std::stoi(words) : dix::kDefaultWordLimit;
    // A forward index that a build with another word limit writes is OK
    // with that limit, the smallest that writes it: the build with it must
    // give these bytes, the one with the limit asked for and the one just
    // below other bytes.
    const std::optional<int> other = OtherWordLimit(printed);
    const int word_limit = other.value_or(given);
    Require(!other || (!reverse && *other != given), "a word limit reported for no reason",
            printed);
    const auto shared = std::make_shared<const std::string>(dictionary);
    dix::check::Rebuilt rebuilt = dix::check::RebuildIndex(values, shared, word_limit);
    Require(rebuilt.index && *rebuilt.index == index,
            "check called an index OK that a build does not write", printed);
    if (other) {
      for (int limit : {given, *other - 1}) {
        if (limit < 1) continue;
        dix::check::Rebuilt below = dix::check::RebuildIndex(values, shared, limit);
        Require(!below.index || *below.index != index,
                "check reported a word limit that is not the smallest", printed);
      }
    }
  }
  return 0;
}
