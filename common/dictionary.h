// The dictionary file and its scan, shared by both builders: one sequential
// pass, a progress line per read, and each read handed to the builder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/builder_values.h"
#include "common/console.h"
#include "common/failure.h"
#include "common/file_system.h"
#include "common/line_reader.h"
#include "common/messages.h"

namespace dix {

/// Counters printed by the progress line.
struct RunCounters {
  int32_t lines = 0;    ///< reads so far
  int32_t entries = 0;  ///< postings offered (and, in the reverse builder, entry lines)
};

/// Bytes after a line buffer that its scans may read as a block.
inline constexpr int kLineSlack = 64;

class Dictionary {
 public:
  /// Opens `path`. Ends the run when it cannot be opened, is no regular file,
  /// or is too large for 3-byte offsets.
  Dictionary(FileSystem& fs, const std::string& path, const BuilderValues& values);

  /// Reads line after line until a read sets the end-of-file indicator; for
  /// every other read prints the progress line, counts it and calls
  /// `on_line(text, length, offset)`, where `text` is NUL-terminated, `length`
  /// the count of bytes read and `offset` the line's entry offset; the
  /// buffer at `text` holds values.line_buffer + kLineSlack readable bytes.
  /// Ends the run on a read error.
  template <class OnLine>
  void Scan(Console& console, RunCounters& counters, OnLine on_line) {
    std::vector<char> line(static_cast<size_t>(values_.line_buffer + kLineSlack));
    CountingFormat progress(msg::kProgress);
    for (;;) {
      uint64_t offset = reader_->position();
      int length = reader_->ReadLine(line.data(), values_.line_buffer);
      if (reader_->error()) Fail(Format(msg::kReadError, values_.name, path_));
      if (reader_->eof()) break;
      if (offset > kLargestDictionary) Fail(Format(msg::kTooLarge, values_.name, path_));
      console.Print(progress, counters.entries, counters.lines);
      ++counters.lines;
      on_line(line.data(), length, static_cast<int32_t>(offset));
    }
  }

  /// Bytes read so far: after the scan, the dictionary's length.
  uint64_t position() const { return reader_->position(); }

  /// What the open dictionary is, taken when it was opened.
  const FileInfo& info() const { return info_; }

 private:
  const BuilderValues& values_;
  std::string path_;
  std::unique_ptr<ReadableFile> file_;
  FileInfo info_;
  std::unique_ptr<LineReader> reader_;
};

}  // namespace dix
