#include "base/console.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace dix {

Console::Console(int fd) : fd_(fd) {}

Console::Console(WritableFile& sink) : fd_(-1), sink_(&sink) {}

Console::~Console() {
  Flush();
}

void Console::Put(std::string_view format, std::initializer_list<FormatArg> args) {
  size_t bound = FormatBound(format, args);
  if (bound > kCapacity - used_) Flush();
  if (bound <= kCapacity) {
    used_ = static_cast<size_t>(FormatInto(buffer_ + used_, format, args) - buffer_);
    return;
  }
  // A message larger than the whole buffer goes out on its own.
  std::string text;
  AppendFormat(text, format, args);
  Emit(text.data(), text.size());
}

void Console::Write(std::string_view text) {
  while (!text.empty()) {
    if (used_ == kCapacity) Flush();
    const size_t take = std::min(text.size(), kCapacity - used_);
    std::memcpy(buffer_ + used_, text.data(), take);
    used_ += take;
    text.remove_prefix(take);
  }
}

void Console::Flush() {
  Emit(buffer_, used_);
  used_ = 0;
}

void Console::Finish() {
  Flush();
  if (sink_ != nullptr) {
    errno = 0;
    if (!sink_->Close()) Lose(errno);
  } else if (fd_ >= 0 && !lost_) {
    const int copy = ::dup(fd_);
    // A descriptor that is not open took no output (a write would have
    // failed); EINTR leaves it closed, with nothing known.
    if (copy >= 0 && ::close(copy) != 0 && errno != EINTR) Lose(errno);
  }
}

const char* Console::lost_reason() const {
  return error_ != 0 ? std::strerror(error_) : "a write came short";
}

void Console::Lose(int error) {
  if (lost_) return;
  lost_ = true;
  error_ = error;
}

void Console::Emit(const char* data, size_t n) {
  if (n == 0 || lost_) return;
  if (sink_ != nullptr) {
    errno = 0;
    if (!sink_->Write(data, n)) Lose(errno);
    return;
  }
  if (fd_ < 0) {
    // Lost like a failed write: a flush must not throw, for the destructor
    // flushes too, and a throw there while a failure unwinds ends the run.
    try {
      captured_.append(data, n);
    } catch (const std::bad_alloc&) {
      Lose(ENOMEM);
    }
    return;
  }
  while (n > 0) {
    ssize_t put = ::write(fd_, data, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      Lose(put < 0 ? errno : 0);
      return;
    }
    data += put;
    n -= static_cast<size_t>(put);
  }
}

Console& StandardError() {
  static Console console(2);
  return console;
}

const std::string& Console::captured() {
  Flush();
  return captured_;
}

}  // namespace dix
