#include "common/join.h"

#include <array>
#include <cstring>
#include <memory>
#include <span>

#include "common/failure.h"
#include "common/messages.h"
#include "common/optional_memory.h"
#include "index_format/hanzi_slot.h"
#include "index_format/little_endian.h"

namespace dix {
namespace {

// Reads a temporary file through a window, so that walking its table and its
// lists in key order costs one system call per window, not one per key. The
// window is taken at the first read; when the heap has none to give (a run
// short of memory leaves it in pieces) every read goes to the file itself.
class WindowReader {
 public:
  enum Result { kOk, kShort, kError };

  void Open(ReadableFile& file, size_t window) {
    file_ = &file;
    window_size_ = window;
  }

  Result Read(uint64_t offset, uint8_t* out, size_t n) {
    if (offset < start_ || offset + n > start_ + length_) {
      if (window_ == nullptr && window_size_ > 0) {
        window_ = TryAllocate<uint8_t>(window_size_);
        if (window_ == nullptr) window_size_ = 0;
      }
      if (n > window_size_) return Direct(offset, out, n);
      Result r = Fill(offset);
      if (r != kOk) return r;
      if (n > length_) return kShort;
    }
    std::memcpy(out, window_.get() + (offset - start_), n);
    return kOk;
  }

 private:
  Result Fill(uint64_t offset) {
    start_ = offset;
    length_ = 0;
    while (length_ < window_size_) {
      long got = file_->ReadAt(offset + length_, window_.get() + length_, window_size_ - length_);
      if (got < 0) return kError;
      if (got == 0) break;
      length_ += static_cast<size_t>(got);
    }
    return kOk;
  }

  Result Direct(uint64_t offset, uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n) {
      long got = file_->ReadAt(offset + done, out + done, n - done);
      if (got < 0) return kError;
      if (got == 0) return kShort;
      done += static_cast<size_t>(got);
    }
    return kOk;
  }

  ReadableFile* file_ = nullptr;
  size_t window_size_ = 0;
  OptionalBlock<uint8_t> window_;
  uint64_t start_ = 0;
  size_t length_ = 0;
};

constexpr size_t kWindowBytes = 8192;

struct Source {
  const TemporaryFiles::File* file = nullptr;
  WindowReader table;
  WindowReader lists;
};

void Check(WindowReader::Result result, const std::string& name, bool seeking) {
  if (result == WindowReader::kOk) return;
  if (result == WindowReader::kError && seeking) Fail(msg::kSeekFailed);
  Fail(Format(msg::kCantReadTemporary, name));
}

[[noreturn]] void Overflow(const BuilderValues& values, int key) {
  if (values.overflow_names_qwm) {
    Fail(Format(values.overflow_message, QwmRow(key), QwmCell(key)));
  }
  Fail(values.overflow_message);
}

/// One temporary file's slice of a key's list, and its first item (what
/// there is of one, in a slice shorter than an item).
struct Slice {
  uint32_t start = 0;
  uint32_t end = 0;
  size_t bytes = 0;
  size_t head = 0;  ///< bytes of `first`
  uint8_t first[kItemBytes] = {};
};

/// Reads the slice of `key` in `source`; false when it is empty.
bool ReadSlice(Source& source, int key, Slice* slice) {
  uint8_t bounds[8];
  Check(source.table.Read(4u * static_cast<uint64_t>(key), bounds, sizeof bounds),
        source.file->name, true);
  slice->start = Get32(bounds);
  slice->end = Get32(bounds + 4);
  if (slice->start >= slice->end) return false;
  slice->bytes = slice->end - slice->start;
  slice->head = slice->bytes < kItemBytes ? slice->bytes : kItemBytes;
  Check(source.lists.Read(slice->start, slice->first, slice->head), source.file->name, false);
  return true;
}

/// The last kItemBytes bytes of a list being joined, and its length: all the
/// first pass needs to know of the list to find repeats.
class ListEnd {
 public:
  size_t length() const { return length_; }
  bool EndsWith(const uint8_t* item) const {
    return length_ >= kItemBytes && std::memcmp(bytes_, item, kItemBytes) == 0;
  }
  /// `appended` bytes were added, of which `last` holds the final
  /// min(appended, kItemBytes).
  void Append(const uint8_t* last, size_t appended) {
    size_t n = appended < kItemBytes ? appended : kItemBytes;
    std::memmove(bytes_, bytes_ + n, kItemBytes - n);
    std::memcpy(bytes_ + kItemBytes - n, last, n);
    length_ += appended;
  }

 private:
  uint8_t bytes_[kItemBytes] = {};
  size_t length_ = 0;
};

/// The first pass: the length of `key`'s joined list, from the tables and
/// the first and last item of every slice, with the checks the assembly
/// makes. Ends the run where the assembly would.
size_t JoinedLength(const BuilderValues& values, std::span<Source> sources, int key) {
  ListEnd list;
  for (Source& source : sources) {
    Slice slice;
    if (!ReadSlice(source, key, &slice)) continue;
    bool repeat = slice.head == kItemBytes && list.EndsWith(slice.first);
    size_t keep = repeat ? slice.bytes - kItemBytes : slice.bytes;
    if (list.length() + keep > kJoinBufferBytes) Overflow(values, key);
    uint8_t last[kItemBytes];
    size_t n = keep < sizeof last ? keep : sizeof last;
    Check(source.lists.Read(slice.end - n, last, n), source.file->name, false);
    list.Append(last, keep);
  }
  return list.length();
}

/// The second pass: assembles `key`'s joined list in `joined`; returns its
/// length. A slice that begins with the item the list so far ends with (the
/// same line offered on both sides of a spill) gives that item once.
size_t Assemble(std::span<Source> sources, int key, std::array<uint8_t, kJoinBufferBytes>& joined) {
  size_t length = 0;
  for (Source& source : sources) {
    const std::string& name = source.file->name;
    Slice slice;
    if (!ReadSlice(source, key, &slice)) continue;
    bool repeat = slice.head == kItemBytes && length >= kItemBytes &&
                  std::memcmp(slice.first, joined.data() + length - kItemBytes, kItemBytes) == 0;
    size_t keep = repeat ? slice.bytes - kItemBytes : slice.bytes;
    // The first pass let this length through: the file changed since.
    if (length + keep > joined.size()) Fail(Format(msg::kCantReadTemporary, name));
    if (!repeat) {
      std::memcpy(joined.data() + length, slice.first, slice.head);
      length += slice.head;
    }
    if (slice.bytes > slice.head) {
      Check(source.lists.Read(slice.start + slice.head, joined.data() + length,
                              slice.bytes - slice.head),
            name, false);
      length += slice.bytes - slice.head;
    }
  }
  return length;
}

}  // namespace

void Join(const BuilderValues& values, TemporaryFiles& temporaries, const int32_t* first_entries,
          FinalIndexWriter& writer, Console& console) {
  console.Print(msg::kJoinStart, temporaries.count());
  // The join starts right after the last spill, on a heap that may have no
  // room left: what it needs for sure lives on the stack.
  std::array<Source, kMaxTemporaryFiles> all_sources;
  std::span<Source> sources(all_sources.data(), temporaries.files().size());
  for (size_t i = 0; i < sources.size(); ++i) {
    const TemporaryFiles::File& file = temporaries.files()[i];
    sources[i].file = &file;
    sources[i].table.Open(*file.stream, kWindowBytes);
    sources[i].lists.Open(*file.stream, kWindowBytes);
  }
  std::array<uint8_t, kJoinBufferBytes> joined;

  // Two passes, so that the index goes out front to back (a pipe cannot
  // seek back to its table): the first learns the length of every joined
  // list, the second writes them. The progress line is the second pass's;
  // when the first ends the run, it prints the lines the run would have
  // shown up to that key, so that a failure reads the same either way.
  CountingFormat progress(msg::kJoinProgress);
  int key = 0;
  try {
    for (; key < values.keys; ++key) writer.Plan(key, JoinedLength(values, sources, key));
  } catch (const Failure&) {
    for (int shown = 0; shown <= key; ++shown) console.Print(progress, shown);
    throw;
  }
  writer.Begin();
  for (key = 0; key < values.keys; ++key) {
    console.Print(progress, key);
    size_t length = Assemble(sources, key, joined);
    if (length != writer.planned(key)) {
      Fail(Format(msg::kCantReadTemporary, sources.back().file->name));
    }
    writer.Slot(key, first_entries ? first_entries[key] : 0, {joined.data(), length});
  }
  if (values.join_report_first)
    console.Print(values.join_report, writer.longest(), writer.longest_key());
  writer.End();
  if (!values.join_report_first)
    console.Print(values.join_report, writer.longest(), writer.longest_key());
}

}  // namespace dix
