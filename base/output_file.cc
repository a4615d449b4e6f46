/*
 * Bytes gather in the caller's string and reach the file when it fills, before a seek, or on a
 * flush or close.
 */
#include "base/output_file.h"

#include <cstring>

#include "base/failure.h"
#include "base/messages.h"

namespace dix {

OutputFile::OutputFile(std::unique_ptr<WritableFile> file, std::string& buffer)
    : file_(std::move(file)), buffer_(buffer), capacity_(buffer.capacity()) {
  buffer_.clear();
}

void OutputFile::PutAndDrain(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  position_ += n;
  while (n > 0) {
    size_t room = capacity_ - buffer_.size();
    size_t take = n < room ? n : room;
    // Never grows past capacity_, so the string needs no new memory: with 65530 of 65536 bytes
    // held, 10 more go as 6, a drain, then 4.
    buffer_.append(p, take);
    p += take;
    n -= take;
    if (buffer_.size() == capacity_) Drain();
  }
}

void OutputFile::Drain() {
  if (buffer_.empty()) return;
  if (!file_->Write(buffer_.data(), buffer_.size())) Fail(msg::kWritingError);
  buffer_.clear();
}

void OutputFile::SeekTo(uint64_t offset) {
  // Buffered bytes belong at the old position, so they go out before the file moves.
  Drain();
  if (!file_->Seek(offset)) Fail(msg::kWritingError);
  position_ = offset;
}

void OutputFile::Close(bool sync) {
  Drain();
  if (sync && !file_->Sync()) Fail(msg::kWritingError);
  if (!file_->Close()) Fail(msg::kWritingError);
}

}  // namespace dix
