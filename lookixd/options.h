// The command line of LOOKIXD.
#pragma once

#include <string>
#include <vector>

namespace dix::lookixd {

struct Options {
  std::string host = "127.0.0.1";
  int port = 2628;  ///< 0 picks a free port
  int max_clients = 1024;
  int idle_timeout_seconds = 60;
  /// --cache: MiB of recent answers kept for the whole server, whatever
  /// sets it loads; 0 keeps none.
  int cache_mib = 8;
  std::string dictionary = "NUVRA.DIC";
  std::string forward_index = "WORDIX.DIC";  ///< empty: no en-zh database
  std::string reverse_index = "HANZIX.DIC";  ///< empty: no zh-en database
  bool help = false;
  bool version = false;
  /// HTTP beside DICT: off unless --http is given.
  bool http = false;
  std::string http_host;
  int http_port = 0;
  /// --cors-origin: the origins whose scripts may read the HTTP answers.
  std::vector<std::string> cors_origins;
};

/// Reads the options and the file arguments. An index given as "-" is left
/// out. Throws Failure with the message on a bad command line.
Options ParseOptions(int argc, const char* const* argv);

}  // namespace dix::lookixd
