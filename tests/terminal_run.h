// A command run as a person runs it at a terminal: its standard output and
// standard error on a pseudo-terminal, so that isatty(1) holds.
#pragma once

#include <string>
#include <vector>

namespace dix::test {

struct TerminalResult {
  int status = -1;     ///< exit status, or -1 when the command did not exit
  std::string screen;  ///< what reached the terminal, byte for byte
};

/// Runs `command` with /bin/sh -c in `dir`, with `environment` (NAME=VALUE
/// each) added to this process's. The terminal passes bytes through as
/// written (no CR added before LF); standard input is /dev/null.
TerminalResult RunOnTerminal(const std::string& command, const std::string& dir,
                             const std::vector<std::string>& environment = {});

}  // namespace dix::test
