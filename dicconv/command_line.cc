/*
 * Sorts the words of the command line into file names and flags through the two callbacks given to
 * ForEachArgument. Help and version are only recorded here, for the caller to act on; an unknown
 * option ends the run with a message followed by the usage text.
 */
#include "dicconv/command_line.h"

#include <string_view>

#include "base/arguments.h"
#include "base/failure.h"
#include "base/format.h"
#include "base/messages.h"
#include "dicconv/dicconv_messages.h"

namespace dix::dicconv {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  ForEachArgument(
      argc, argv, [&](std::string_view word) { line.files.emplace_back(word); },
      [&](std::string_view word, int&) {
        if (word == "--strict") {
          line.strict = true;
        } else if (word == "-h" || word == "--help") {
          line.help = true;
        } else if (word == "--version") {
          line.version = true;
        } else {
          Fail(Format(dix::msg::kUnknownOption, msg::kProgramName, word, word) + msg::kUsage);
        }
      });
  return line;
}

}  // namespace dix::dicconv
