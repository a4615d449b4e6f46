// Standard output of a run. Everything the builders print goes through one
// buffer so that messages keep their order and the per-line progress output
// costs no system call per line.
#pragma once

#include <string>
#include <string_view>

#include "common/format.h"

namespace dix {

class Console {
 public:
  /// Writes to file descriptor `fd`; with a negative fd the output is kept in
  /// memory and can be read back with captured() (for tests).
  explicit Console(int fd);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  /// Prints `format` with `args` (see Format).
  template <class... Args>
  void Print(std::string_view format, const Args&... args) {
    AppendFormat(buffer_, format, {FormatArg(args)...});
    if (buffer_.size() >= kFlushAt) Flush();
  }

  /// Hands what is buffered to the descriptor. Output errors are ignored: the
  /// console is not part of what a run produces.
  void Flush();

  /// Everything printed so far, when capturing.
  const std::string& captured() const { return buffer_; }

 private:
  static constexpr size_t kFlushAt = 1 << 16;
  int fd_;
  std::string buffer_;
};

}  // namespace dix
