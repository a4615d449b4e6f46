/*
 * Sends buffered text to the descriptor, resuming after partial or interrupted writes.
 */
#include "common/console.h"

#include <unistd.h>

#include <cerrno>

namespace dix {

Console::Console(int fd) : fd_(fd) {
  // Print flushes only after appending, so the text can pass the threshold first.
  buffer_.reserve(kFlushAt + 4096);
}

Console::~Console() {
  Flush();
}

void Console::Flush() {
  if (fd_ < 0) return;
  const char* p = buffer_.data();
  size_t left = buffer_.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  buffer_.clear();
}

}  // namespace dix
