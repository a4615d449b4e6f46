// Standard output of a run. Everything the builders print goes through one
// buffer so that messages keep their order and the per-line progress output
// costs no system call (and no allocation) per line. The buffer is part of
// the object, so that a console can be had without heap: the programs keep
// theirs in static storage, ready to say "Not enough memory!" at any time.
#pragma once

#include <string>
#include <string_view>

#include "base/counting_format.h"
#include "base/file_system.h"
#include "base/format.h"

namespace dix {

class Console {
 public:
  /// Writes to file descriptor `fd`; with a negative fd the output is kept in
  /// memory and can be read back with captured() (for tests).
  explicit Console(int fd);
  /// Writes to `sink`, which stays the caller's (tests make its writes fail).
  explicit Console(WritableFile& sink);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  /// Prints `format` with `args` (see Format).
  template <class... Args>
  void Print(std::string_view format, const Args&... args) {
    Put(format, {FormatArg(args)...});
  }

  /// Prints a counting format of numbers.
  template <class... Numbers>
  void Print(CountingFormat& format, Numbers... numbers) {
    if (format.bound() > kCapacity - used_) Flush();
    used_ = static_cast<size_t>(format.Write(buffer_ + used_, numbers...) - buffer_);
  }

  /// Prints `text` as it is. Needs no heap memory.
  void Write(std::string_view text);

  /// Hands what is buffered to the descriptor. A write that fails or comes
  /// short is remembered (see lost()), and from then on output is dropped.
  void Flush();

  /// Flushes, then closes a duplicate of the descriptor (or closes the
  /// sink), so that an error the system reports only at a close (as NFS
  /// does) is seen too. The descriptor stays open and the caller's.
  void Finish();

  /// Whether some output could not be written.
  bool lost() const { return lost_; }
  /// Why: the system's text for the first error, or that a write came short.
  const char* lost_reason() const;

  /// The descriptor written to (negative: capturing).
  int fd() const { return fd_; }
  /// Writes to `fd` from now on (after what is buffered).
  void MoveTo(int fd) {
    Flush();
    fd_ = fd;
  }

  /// Everything printed so far, when capturing.
  const std::string& captured();

 private:
  static constexpr size_t kCapacity = 1 << 16;

  void Put(std::string_view format, std::initializer_list<FormatArg> args);
  void Emit(const char* data, size_t n);

  void Lose(int error);

  int fd_;
  WritableFile* sink_ = nullptr;
  bool lost_ = false;
  int error_ = 0;  // errno of the first failure, 0 for a short write
  char buffer_[kCapacity];
  size_t used_ = 0;
  std::string captured_;
};

/// The process's standard error as a console, made on first use.
Console& StandardError();

}  // namespace dix
