/*
 * Serves lines out of a block buffer in which start_ to end_ marks the bytes not yet handed out.
 * ReadLine calls Refill only once that range is empty, so a line that spans blocks is gathered
 * over several rounds.
 */
#include "common/line_reader.h"

#include <cstring>

namespace dix {

// At least one byte, because a read into an empty buffer would return 0 and pass for the end of
// the file.
LineReader::LineReader(ReadableFile& file, size_t buffer_bytes)
    : file_(file), buffer_(buffer_bytes > 0 ? buffer_bytes : 1) {}

bool LineReader::Refill() {
  long got = file_.Read(buffer_.data(), buffer_.size());
  if (got < 0) {
    error_ = true;
    return false;
  }
  if (got == 0) {
    eof_ = true;
    return false;
  }
  start_ = 0;
  end_ = static_cast<size_t>(got);
  return true;
}

int LineReader::ReadLine(char* line, int size) {
  size_t limit = static_cast<size_t>(size - 1);
  size_t stored = 0;
  // Room is tested before Refill, so a line that fills `line` exactly at the file's last byte does
  // not set eof_.
  while (stored < limit) {
    if (start_ == end_ && !Refill()) break;
    size_t want = limit - stored;
    size_t have = end_ - start_;
    size_t take = want < have ? want : have;
    const char* from = buffer_.data() + start_;
    const void* feed = std::memchr(from, '\n', take);
    if (feed != nullptr) take = static_cast<size_t>(static_cast<const char*>(feed) - from) + 1;
    std::memcpy(line + stored, from, take);
    stored += take;
    start_ += take;
    if (feed != nullptr) break;
  }
  position_ += stored;
  line[stored] = '\0';
  return static_cast<int>(stored);
}

}  // namespace dix
