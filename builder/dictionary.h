// The dictionary file and its scan, shared by both builders: one sequential
// pass, a progress line per read, and each read handed to the builder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/console.h"
#include "base/failure.h"
#include "base/file_system.h"
#include "base/line_reader.h"
#include "base/messages.h"
#include "builder/builder_values.h"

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
  /// `on_line(text, length, offset)`, where `length` is the count of bytes
  /// read, `text[length]` is a NUL and `offset` is the line's entry offset.
  /// The bytes from `text` up to the NUL and the NUL itself may be changed;
  /// values.line_buffer + kLineSlack bytes from `text` can be read (those
  /// past the NUL unspecified). Ends the run on a read error.
  template <class OnLine>
  void Scan(Console& console, RunCounters& counters, OnLine on_line) {
    CountingFormat progress(msg::kProgress);
    const auto limit = static_cast<size_t>(values_.line_buffer - 1);
    for (;;) {
      const uint64_t offset = reader_->position();
      const LineReader::Line line = reader_->Next(limit);
      if (reader_->error())
        Fail(Format(msg::kProgramLine, values_.name, Format(msg::kFileReadError, path_)));
      // Counted on the bytes read, not on line starts: a file that grew
      // since it was opened may have a last line that starts below the
      // limit and ends past it, and even a line the scan leaves out counts
      // in the dictionary length the reverse index stores.
      if (reader_->position() > kLargestDictionary)
        Fail(Format(msg::kProgramLine, values_.name, Format(msg::kFileTooLarge, path_)));
      if (reader_->eof()) break;
      console.Print(progress, counters.entries, counters.lines);
      ++counters.lines;
      // The line stays where the reader holds it; the byte after it, the
      // next line's first, gives way to the NUL while the builder looks.
      char* const end = line.text + line.length;
      const char next = *end;
      *end = '\0';
      on_line(line.text, static_cast<int>(line.length), static_cast<int32_t>(offset));
      *end = next;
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
