// A fuzzer's input taken apart front to back: a few control bytes and short
// texts first, then the bytes of the file under test. Whatever the input
// lacks reads as zero or empty, so every input is a valid one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace dix::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

  /// `bytes` bytes (at most 4), least significant first.
  uint32_t Little(int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint32_t{Byte()} << (8 * i);
    return value;
  }

  /// The bytes up to the next NUL (which is skipped), but at most `most`.
  std::string Text(size_t most) {
    std::string text;
    while (at_ < size_ && text.size() < most) {
      char c = static_cast<char>(data_[at_++]);
      if (c == '\0') break;
      text.push_back(c);
    }
    return text;
  }

  /// The next `n` bytes, or as many as are left.
  std::string Bytes(size_t n) {
    n = std::min(n, size_ - at_);
    std::string bytes(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return bytes;
  }

  /// Everything not taken yet.
  std::string Rest() { return Bytes(size_ - at_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace dix::fuzz
