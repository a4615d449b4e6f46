// A count with the noun that goes with it, as the server's texts give it:
// "1 connection", "2 connections".
#pragma once

#include <string>

#include "lookixd/lookixd_messages.h"

namespace dix::lookixd {

inline std::string Counted(long n, msg::Noun noun) {
  return std::to_string(n) + " " + (n == 1 ? noun.one : noun.many);
}

}  // namespace dix::lookixd
