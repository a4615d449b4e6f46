// DICCONV's command line: [--strict] [input [output]], options anywhere.
#pragma once

#include <string>
#include <vector>

namespace dix::dicconv {

struct CommandLine {
  std::vector<std::string> files;  ///< input, output; later ones are ignored
  bool strict = false;
  bool help = false;
  bool version = false;
};

/// Takes `argv[1..argc)` apart. A word that starts with "-" (and is more
/// than "-") is an option up to a "--"; so a file named "--help" is given
/// as "./--help" or after "--". Ends the run on an unknown option.
CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace dix::dicconv
