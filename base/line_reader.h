// Reads a dictionary line by line the way a C stream's line read does: at
// most size-1 bytes, stopping after a line feed, and an end-of-file indicator
// that only a read which runs out of data sets. The stream position is kept
// here, so asking for it costs nothing.
//
// A line is handed out where it lies in the reader's own buffer; only the
// few bytes of a line that the end of the buffer cuts are moved, to just
// before the next read's bytes. The file is read in the same calls of the
// same size as a plain buffered reader makes: one whenever a line needs a
// byte past what was read.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/file_system.h"
#include "base/line_feed.h"

namespace dix {

class LineReader {
 public:
  /// A read: `length` bytes at `text`, in the reader's buffer until the next
  /// read. They may be changed; so may text[length], the first byte of what
  /// follows, when it is put back before the next read. `readable` bytes
  /// from `text` can be read, those past the line unspecified.
  struct Line {
    char* text;
    size_t length;
  };

  /// Asks the file for `read_bytes` at a time; every line Next gives has
  /// `readable` readable bytes from its start.
  explicit LineReader(ReadableFile& file, size_t read_bytes = 1 << 16, size_t readable = 0);

  /// The next read: up to `limit` bytes, stopping after a line feed. Sets
  /// eof() when it needed one more byte and the file had none; sets error()
  /// when a read failed (the line then holds the bytes read before).
  /// REQUIRES: limit >= 1, !eof(), !error().
  Line Next(size_t limit) {
    const size_t have = end_ - start_;
    const size_t take = have < limit ? have : limit;
    size_t n = FeedWithin(take);
    if (n < take) {
      ++n;  // the feed ends the line
      feeds_ &= feeds_ - 1;
    } else if (take < limit) {
      return Straddle(limit);
    }
    return Take(n);
  }

  /// Stores up to `size`-1 bytes into `line`, stopping after a line feed,
  /// and a NUL after them. Returns the count stored; eof() and error() as
  /// for Next.
  /// REQUIRES: size >= 2, !eof(), !error().
  int ReadLine(char* line, int size);

  bool eof() const { return eof_; }
  bool error() const { return error_; }
  /// Offset of the next byte a read returns.
  uint64_t position() const { return position_; }

 private:
  // The end of the buffered bytes cuts the line short of `limit` bytes and
  // of a feed: reads on.
  Line Straddle(size_t limit);
  // Makes room before the read area for what a line of `limit` bytes may
  // leave there (a line cut short of that by the end of the bytes read).
  void MakeRoom(size_t limit);
  Line Take(size_t n) {
    Line line{buffer_.get() + start_, n};
    start_ += n;
    position_ += n;
    return line;
  }
  // Where the first feed of the next `take` bytes is (from start_), or
  // `take` when they hold none. The feeds of the bytes up to scanned_ are
  // known from the masks made so far: those not yet passed are feeds_, bit
  // i for the byte at scanned_ - kFeedBlock + i.
  size_t FeedWithin(size_t take) {
    for (;;) {
      if (feeds_ != 0) {
        const size_t at = scanned_ - kFeedBlock + static_cast<size_t>(std::countr_zero(feeds_));
        return at - start_ < take ? at - start_ : take;
      }
      if (scanned_ - start_ >= take) return take;
      feeds_ = FeedMask(buffer_.get() + scanned_);
      scanned_ += kFeedBlock;
    }
  }

  ReadableFile& file_;
  size_t read_bytes_;
  size_t pad_;        // after the read area: what a line may read past the data
  size_t front_ = 0;  // room before the read area, where a cut line is moved
  std::unique_ptr<char[]> buffer_;
  size_t start_ = 0;  // the bytes not handed out yet: [start_, end_)
  size_t end_ = 0;
  size_t scanned_ = 0;  // the feeds are known up to here (start_ <= scanned_)
  uint64_t feeds_ = 0;
  uint64_t position_ = 0;
  bool eof_ = false;
  bool error_ = false;
};

}  // namespace dix
