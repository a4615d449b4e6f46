// Buffered writing of an index or temporary index file. Every failure of the
// underlying file (write, seek, sync, close) ends the run with
// "Writing Error or Disk Full!".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/file_system.h"
#include "index_format/little_endian.h"

namespace dix {

class OutputFile {
 public:
  /// Takes over `file`, whose write position is 0, buffering in `buffer`
  /// (whose capacity sets the buffer size): the caller takes the buffer
  /// beforehand, so that a file opened when memory is short needs no new
  /// memory.
  OutputFile(std::unique_ptr<WritableFile> file, std::string& buffer);

  /// The buffer size callers reserve.
  static constexpr size_t kDefaultBuffer = 1 << 16;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Put(const void* data, size_t n) {
    if (n < capacity_ - buffer_.size()) {
      buffer_.append(static_cast<const char*>(data), n);
      position_ += n;
      return;
    }
    PutAndDrain(data, n);
  }
  /// Appends the low three bytes of `offset`, least significant first.
  void PutOffset(uint32_t offset) {
    uint8_t bytes[3];
    Put24(bytes, offset);
    Put(bytes, sizeof bytes);
  }
  /// Whether Put(n) would hand bytes to the file (and so might fail).
  bool WouldWrite(size_t n) const { return buffer_.size() + n >= capacity_; }
  /// Writes what is buffered.
  void Flush() { Drain(); }
  /// Moves the write position to `offset` (after writing what is buffered).
  void SeekTo(uint64_t offset);
  /// The position the next byte goes to.
  uint64_t position() const { return position_; }
  /// Writes what is buffered; with `sync`, makes it durable; then closes.
  void Close(bool sync);

 private:
  // Put for what fills the buffer: written out as the buffer fills.
  void PutAndDrain(const void* data, size_t n);
  void Drain();

  std::unique_ptr<WritableFile> file_;
  std::string& buffer_;
  size_t capacity_;
  uint64_t position_ = 0;
};

}  // namespace dix
