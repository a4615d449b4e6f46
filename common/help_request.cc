/*
 * Prints the usage or version text only for a sole argument that matches exactly; otherwise prints
 * nothing and returns false.
 */
#include "common/help_request.h"

#include <string_view>

#include "common/messages.h"
#include "common/version.h"

namespace dix {

bool AnswerHelpRequest(int argc, const char* const* argv, const char* program, const char* usage,
                       Console& console) {
  if (argc != 2) return false;
  std::string_view argument = argv[1];
  if (argument == "-h" || argument == "--help") {
    // Passed through %s, a percent sign in the usage stays literal.
    console.Print("%s", usage);
    return true;
  }
  if (argument == "--version") {
    console.Print(msg::kVersionLine, program, kVersion);
    return true;
  }
  return false;
}

}  // namespace dix
