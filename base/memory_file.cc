/*
 * Serves file reads from a string in memory, which each open file keeps alive by sharing its
 * ownership. Read is ReadAt at the file's own position, which then moves on; ReadAt itself leaves
 * the position alone.
 */
#include "base/memory_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace dix {
namespace {

class MemoryReadable : public ReadableFile {
 public:
  explicit MemoryReadable(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}

  long Read(void* buffer, size_t n) override {
    long got = ReadAt(position_, buffer, n);
    position_ += static_cast<uint64_t>(got);
    return got;
  }

  long ReadAt(uint64_t offset, void* buffer, size_t n) override {
    // Must come before the subtraction, which would wrap around for an offset past the end. With
    // 10 bytes, offset 8 and n 5, take is 2.
    if (offset >= bytes_->size()) return 0;
    size_t take = std::min<uint64_t>(n, bytes_->size() - offset);
    std::memcpy(buffer, bytes_->data() + offset, take);
    return static_cast<long>(take);
  }

  FileInfo Info() override { return BytesInfo(bytes_); }

 private:
  std::shared_ptr<const std::string> bytes_;
  uint64_t position_ = 0;
};

}  // namespace

std::unique_ptr<ReadableFile> ReadableBytes(std::shared_ptr<const std::string> bytes) {
  return std::make_unique<MemoryReadable>(std::move(bytes));
}

FileInfo BytesInfo(const std::shared_ptr<const std::string>& bytes) {
  FileInfo info{FileKind::kRegular, bytes->size(), 0644};
  info.device = 1;
  // The address tells files apart only while the bytes live.
  info.inode = reinterpret_cast<uintptr_t>(bytes.get());
  return info;
}

}  // namespace dix
