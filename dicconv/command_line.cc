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
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (!options || !LooksLikeOption(word)) {
      line.files.emplace_back(word);
    } else if (word == "--") {
      options = false;
    } else if (word == "--strict") {
      line.strict = true;
    } else if (word == "-h" || word == "--help") {
      line.help = true;
    } else if (word == "--version") {
      line.version = true;
    } else {
      Fail(Format(dix::msg::kUnknownOption, msg::kProgramName, word, word) + msg::kUsage);
    }
  }
  return line;
}

}  // namespace dix::dicconv
