#include "base/line_reader.h"

#include <algorithm>
#include <cstring>

namespace dix {

LineReader::LineReader(ReadableFile& file, size_t read_bytes, size_t readable)
    : file_(file),
      read_bytes_(read_bytes > 0 ? read_bytes : 1),
      pad_(std::max(readable, kFeedBlock)) {
  // The buffer is had at once, as a plain reader's is, with as much room
  // before the read area as after it: what the caller reads of a line is
  // as long as the lines it asks for, as a rule. (Longer ones grow it.)
  MakeRoom(pad_);
}

void LineReader::MakeRoom(size_t limit) {
  if (buffer_ && limit <= front_) return;
  // Longer lines than the front has held: a larger one.
  const size_t front = std::max(limit, front_ * 2);
  std::unique_ptr<char[]> grown(new char[front + read_bytes_ + pad_]);
  const size_t have = end_ - start_;
  if (have > 0) std::memcpy(grown.get() + front - have, buffer_.get() + start_, have);
  buffer_ = std::move(grown);
  front_ = front;
  start_ = front - have;
  end_ = front;
  scanned_ = start_;
  feeds_ = 0;
}

LineReader::Line LineReader::Straddle(size_t limit) {
  for (;;) {
    // The `have` bytes left hold no feed and are fewer than `limit`: they go
    // just before the read area, and the next read follows them.
    const size_t have = end_ - start_;
    MakeRoom(limit);
    char* const data = buffer_.get();
    if (start_ != front_ - have) {
      std::memmove(data + front_ - have, data + start_, have);
      start_ = front_ - have;
    }
    end_ = front_;
    // The masks made so far are of bytes that are moved or read over.
    scanned_ = start_;
    feeds_ = 0;
    const long got = file_.Read(data + front_, read_bytes_);
    if (got <= 0) {
      (got < 0 ? error_ : eof_) = true;
      std::memset(data + end_, 0, pad_);
      return Take(have);
    }
    end_ += static_cast<size_t>(got);
    // What follows the data reads as zeros, not as what an earlier read left
    // (and holds no feed).
    std::memset(data + end_, 0, pad_);
    const size_t take = std::min(limit, end_ - start_);
    const size_t n = FeedWithin(take);
    if (n < take) {
      feeds_ &= feeds_ - 1;
      return Take(n + 1);
    }
    if (take == limit) return Take(limit);
  }
}

int LineReader::ReadLine(char* line, int size) {
  const Line read = Next(static_cast<size_t>(size - 1));
  std::memcpy(line, read.text, read.length);
  line[read.length] = '\0';
  return static_cast<int>(read.length);
}

}  // namespace dix
