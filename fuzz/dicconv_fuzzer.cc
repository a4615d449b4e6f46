// DICCONV on arbitrary input: the run succeeds or fails with a message of
// its own, writes nothing when it fails, and what it writes is a dictionary
// the builders read: two ASCII comment lines, then entry lines of GB2312,
// none longer than a builder's read, ordered by the bytes of their
// headwords, every line ended by a line feed.
//
// Input: a byte of flags (bit 0 --strict), then the input file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/messages.h"
#include "check/memory_file_system.h"
#include "dicconv/converter.h"
#include "dicconv/dicconv_messages.h"
#include "dicconv/dicconv_run.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/message_match.h"
#include "fuzz/oracle.h"

namespace {

using dix::fuzz::Require;

constexpr const char* kInput = "input.u8";
constexpr const char* kOutput = "output.dic";
constexpr int kHeaderLines = 2;

// Whether `line` (without its feed) is printable ASCII.
bool IsAscii(std::string_view line) {
  for (unsigned char c : line) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Whether every byte above 0x7F in `line` is part of a two-byte GB2312 code.
bool IsGb2312(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    auto lead = static_cast<unsigned char>(line[i]);
    if (lead < 0x80) continue;
    if (lead < 0xA1 || lead > 0xF7 || i + 1 == line.size()) return false;
    auto trail = static_cast<unsigned char>(line[++i]);
    if (trail < 0xA1 || trail > 0xFE) return false;
  }
  return true;
}

void RequireDictionary(std::string_view bytes) {
  Require(bytes.size() < dix::dicconv::kOutputLimit, "a dictionary too large for the builders");
  Require(bytes.empty() || bytes.back() == '\n', "a last line without a line feed");
  std::string_view previous;
  int number = 0;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    if (++number <= kHeaderLines) {
      Require(line.substr(0, 2) == "# " && IsAscii(line), "a header line that is no ASCII comment",
              line);
      continue;
    }
    Require(line.size() + 1 <= dix::dicconv::kLongestLine, "an entry longer than a builder's read",
            line);
    Require(IsGb2312(line), "an entry that is not GB2312", line);
    const std::string_view headword = line.substr(0, line.find(' '));
    Require(previous <= headword, "entries out of headword order", line);
    previous = headword;
  }
  Require(number == 0 || number >= kHeaderLines, "a dictionary without its two comment lines");
}

// Whether `printed` ends with a message of DICCONV's own (a line that
// starts with its name, other than the banner) or "Not enough memory!".
bool IsFailureMessage(std::string_view printed) {
  if (printed.empty() || printed.back() != '\n') return false;
  if (printed.ends_with(dix::msg::kNotEnoughMemory)) return true;
  const size_t start = printed.rfind('\n', printed.size() - 2);
  const std::string_view line = printed.substr(start == std::string_view::npos ? 0 : start + 1);
  return line.starts_with(dix::dicconv::msg::kProgramName) &&
         !dix::fuzz::EndsWithFormat(line, dix::dicconv::msg::kBanner);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dix::fuzz::FuzzInput input(data, size);
  const bool strict = (input.Byte() & 1) != 0;
  const std::string text = input.Rest();

  std::vector<const char*> argv = {"DICCONV"};
  if (strict) argv.push_back("--strict");
  argv.insert(argv.end(), {kInput, kOutput});
  dix::check::MemoryFileSystem fs;
  fs.Put(kInput, text);
  dix::Console console(-1);
  const int status =
      dix::dicconv::RunDicconv(static_cast<int>(argv.size()), argv.data(), fs, console);
  const std::string& printed = console.captured();

  Require(*fs.Get(kInput) == text, "the input changed", printed);
  const std::string* output = fs.Get(kOutput);
  if (status == 0) {
    Require(output != nullptr && fs.count() == 2, "success without the output alone", printed);
    Require(dix::fuzz::EndsWithFormat(printed, dix::dicconv::msg::kWritten),
            "success without the closing line", printed);
    RequireDictionary(*output);
    return 0;
  }
  Require(status == 1, "an exit status other than 0 or 1", printed);
  Require(output == nullptr && fs.count() == 1, "a failed run wrote files", printed);
  Require(IsFailureMessage(printed), "a failure without a message", printed);
  return 0;
}
