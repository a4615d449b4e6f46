/*
 * Turns the command line into an Options value in one left-to-right pass that starts from the
 * defaults in options.h. Arguments longer than two characters that begin with "--" are options;
 * other arguments, apart from -h, are files told apart by position alone. Values pass through the
 * endpoint and number helpers, which check before anything is stored as a number. Bad input ends
 * the pass by throwing Failure, so the caller gets a complete Options or none.
 */
#include "lookixd/options.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "base/failure.h"
#include "base/format.h"
#include "base/messages.h"
#include "lookixd/lookixd_messages.h"

namespace dix::lookixd {
namespace {

/// A whole decimal number from `low` to `high`, or a Failure naming `option`.
int ParseBounded(std::string_view option, const std::string& text, int low, int high) {
  char* end = nullptr;
  errno = 0;
  // Signs and a leading space are turned away here because strtol would accept them; `end` then
  // stays null, which the next check refuses.
  long value = text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' '
                   ? -1
                   : std::strtol(text.c_str(), &end, 10);
  // "12x" leaves `end` at the x, and a number too large for long sets errno, hence its clearing
  // above.
  if (end == nullptr || *end != '\0' || errno != 0 || value < low || value > high) {
    Fail(Format(msg::kBadNumber, option, low, high, text));
  }
  return static_cast<int>(value);
}

/// HOST:PORT of `option`; an IPv6 host may stand in brackets ("[::1]:2628").
void ParseEndpoint(std::string_view option, const std::string& text, std::string& host, int& port) {
  // The last colon splits, since an IPv6 host has colons of its own: "[::1]:2628" gives "[::1]",
  // then "::1", and port 2628.
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
    Fail(Format(msg::kBadListen, option, text));
  }
  host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  // Brackets with nothing between them, as in "[]:80", pass the first check and are caught here.
  if (host.empty()) Fail(Format(msg::kBadListen, option, text));
  port = ParseBounded("The port", text.substr(colon + 1), 0, 65535);
}

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
  Options options;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on, so a bad argument after --help still fails.
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      std::string name(arg);
      std::string value;
      // Only the first "=" splits, so a value may contain more of them.
      size_t equals = name.find('=');
      if (equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.resize(equals);
      } else if (name == "--listen" || name == "--max-clients" || name == "--idle-timeout" ||
                 name == "--cache" || name == "--http" || name == "--cors-origin") {
        if (i + 1 >= argc)
          Fail(Format(dix::msg::kProgramLine, msg::kProgramName,
                      Format(dix::msg::kOptionNeedsValue, name)));
        // Taken whatever it looks like, even with leading dashes; the increment keeps the loop
        // from reading it again.
        value = argv[++i];
      }
      if (name == "--listen") {
        ParseEndpoint(name, value, options.host, options.port);
      } else if (name == "--http") {
        ParseEndpoint(name, value, options.http_host, options.http_port);
        options.http = true;
      } else if (name == "--cors-origin") {
        if (value.empty())
          Fail(Format(dix::msg::kProgramLine, msg::kProgramName,
                      Format(dix::msg::kOptionNeedsValue, name)));
        // Repeats add up here, whereas for the other options the last one given wins.
        options.cors_origins.push_back(value);
      } else if (name == "--max-clients") {
        options.max_clients = ParseBounded("--max-clients", value, 1, 1000000);
      } else if (name == "--idle-timeout") {
        options.idle_timeout_seconds = ParseBounded("--idle-timeout", value, 1, 86400);
      } else if (name == "--cache") {
        options.cache_mib = ParseBounded("--cache", value, 0, 4096);
      } else {
        Fail(Format(msg::kUnknownOption, name));
      }
      continue;
    }
    switch (positional++) {
      case 0:
        options.dictionary = std::string(arg);
        break;
      case 1:
        // The empty name drops the default index; for the dictionary, "-" is an ordinary name.
        options.forward_index = arg == "-" ? std::string() : std::string(arg);
        break;
      case 2:
        options.reverse_index = arg == "-" ? std::string() : std::string(arg);
        break;
      default:
        Fail(Format(msg::kTooManyArguments, arg));
    }
  }
  return options;
}

}  // namespace dix::lookixd
