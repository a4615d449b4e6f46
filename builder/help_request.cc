#include "builder/help_request.h"

#include <string_view>

#include "base/arguments.h"
#include "base/failure.h"
#include "base/format.h"
#include "base/messages.h"
#include "base/version.h"

namespace dix {

bool AnswerHelpRequest(int argc, const char* const* argv, const char* program, const char* usage,
                       Console& console) {
  bool help = false;
  bool version = false;
  const char* unknown = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-h" || argument == "--help") {
      help = true;
    } else if (argument == "--version") {
      version = true;
    } else if (unknown == nullptr && LooksLikeOption(argument)) {
      unknown = argv[i];
    }
  }
  if (help) {
    console.Print("%s", usage);
  } else if (version) {
    console.Print(msg::kVersionLine, program, kVersion);
  } else if (unknown != nullptr) {
    Fail(Format(msg::kUnknownOption, program, unknown, unknown) + usage);
  }
  return help || version;
}

}  // namespace dix
