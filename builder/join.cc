#include "builder/join.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <span>

#include "base/failure.h"
#include "base/messages.h"
#include "builder/optional_memory.h"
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

  /// The `n` bytes at `offset` where they lie in the window, read into it
  /// when they are not there yet; null when they cannot be had that way (no
  /// window, or more than it holds), with `*result` kOk, or when the read
  /// failed, with `*result` saying how.
  const uint8_t* InWindow(uint64_t offset, size_t n, Result* result) {
    *result = kOk;
    if (offset < start_ || offset + n > start_ + length_) {
      if (window_ == nullptr && window_size_ > 0) {
        window_ = TryAllocate<uint8_t>(window_size_);
        if (window_ == nullptr) window_size_ = 0;
      }
      if (n > window_size_) return nullptr;
      *result = Fill(offset);
      if (*result != kOk) return nullptr;
      if (n > length_) {
        *result = kShort;
        return nullptr;
      }
    }
    return window_.get() + (offset - start_);
  }

  Result Read(uint64_t offset, uint8_t* out, size_t n) {
    Result r;
    if (const uint8_t* p = InWindow(offset, n, &r)) {
      std::memcpy(out, p, n);
      return kOk;
    }
    return r != kOk ? r : Direct(offset, out, n);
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

// What each file's two windows take together: the lists' window holds the
// file's lists whole when they are few, and the table's gets the rest.
constexpr size_t kWindowBytes = 8192;
constexpr size_t kSourceWindowBytes = 2 * kWindowBytes;

[[noreturn]] void ReadFailed(WindowReader::Result result, const std::string& name, bool seeking) {
  if (result == WindowReader::kError && seeking) Fail(msg::kSeekFailed);
  Fail(Format(msg::kCantReadTemporary, name));
}

inline void Check(WindowReader::Result result, const std::string& name, bool seeking) {
  if (result != WindowReader::kOk) ReadFailed(result, name, seeking);
}

struct Source {
  const TemporaryFiles::File* file = nullptr;
  WindowReader table;
  WindowReader lists;
  // The table entries of keys `first` to `last` (and the one after it)
  // where they lie in the table's window; null when every key's entries are
  // read on their own.
  const uint8_t* entries = nullptr;
  int first = 0;
  int last = -1;
  int block_keys = 0;  // keys a window holds the entries of

  void Open(const TemporaryFiles::File& f, int keys) {
    file = &f;
    const uint64_t table_bytes = 4u * static_cast<uint64_t>(keys + 1);
    const uint64_t list_bytes = f.size > table_bytes ? f.size - table_bytes : 0;
    const size_t list_window = list_bytes < kWindowBytes ? list_bytes : kWindowBytes;
    size_t table_window = kSourceWindowBytes - list_window;
    if (table_window > table_bytes) table_window = table_bytes;
    table.Open(*f.stream, table_window);
    lists.Open(*f.stream, list_window);
    block_keys = static_cast<int>(table_window / 4) - 1;
    entries = nullptr;
    first = 0;
    last = -1;
  }

  /// The table entries of keys `from` to `to` (and the one after it) where
  /// they lie in the window, read into it when they are not there yet; null
  /// when the file has no window to read them into.
  /// REQUIRES: to - from < block_keys.
  const uint8_t* Entries(int from, int to, int keys) {
    if (from < first || to > last || entries == nullptr) {
      const int through =
          block_keys > 0 && from + block_keys <= keys ? from + block_keys - 1 : keys - 1;
      WindowReader::Result r;
      entries = table.InWindow(4u * static_cast<uint64_t>(from),
                               4u * static_cast<size_t>(through - from + 2), &r);
      Check(r, file->name, true);
      first = from;
      last = entries != nullptr ? through : from - 1;
      if (entries == nullptr) return nullptr;
    }
    return entries + 4 * (from - first);
  }

  /// Reads the table entries of `key` and the key after it; false when the
  /// slice between them is empty.
  bool Bounds(int key, int keys, uint32_t* start, uint32_t* end) {
    if (const uint8_t* p = Entries(key, key, keys)) {
      *start = Get32(p);
      *end = Get32(p + 4);
    } else {
      uint8_t bounds[8];
      Check(table.Read(4u * static_cast<uint64_t>(key), bounds, sizeof bounds), file->name, true);
      *start = Get32(bounds);
      *end = Get32(bounds + 4);
    }
    return *start < *end;
  }
};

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
  uint8_t first[kItemBytes];
  /// The whole slice where it lies in the lists' window; null when it is
  /// read another way.
  const uint8_t* bytes_in_window = nullptr;
};

/// Reads the slice of `key` in `source`; false when it is empty.
inline bool ReadSlice(Source& source, int key, int keys, Slice* slice) {
  if (!source.Bounds(key, keys, &slice->start, &slice->end)) return false;
  slice->bytes = slice->end - slice->start;
  slice->head = slice->bytes < kItemBytes ? slice->bytes : kItemBytes;
  WindowReader::Result r;
  slice->bytes_in_window = source.lists.InWindow(slice->start, slice->bytes, &r);
  Check(r, source.file->name, false);
  if (slice->bytes_in_window != nullptr && slice->head == kItemBytes) {
    std::memcpy(slice->first, slice->bytes_in_window, kItemBytes);
  } else {
    Check(source.lists.Read(slice->start, slice->first, slice->head), source.file->name, false);
  }
  return true;
}

/// Copies the last `n` (at most kItemBytes) bytes of `slice` to `out`.
inline void ReadSliceEnd(Source& source, const Slice& slice, size_t n, uint8_t* out) {
  if (slice.bytes_in_window != nullptr && n == kItemBytes) {
    std::memcpy(out, slice.bytes_in_window + slice.bytes - kItemBytes, kItemBytes);
    return;
  }
  Check(source.lists.Read(slice.end - n, out, n), source.file->name, false);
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
    for (size_t i = 0; i + n < kItemBytes; ++i) bytes_[i] = bytes_[i + n];
    for (size_t i = 0; i < n; ++i) bytes_[kItemBytes - n + i] = last[i];
    length_ += appended;
  }

 private:
  uint8_t bytes_[kItemBytes] = {};
  size_t length_ = 0;
};

/// Which files have a slice of each key of a run of keys, found by one walk
/// over each file's table entries for the run, so that a key's files are
/// visited without a look at those that have nothing for it.
class Holders {
 public:
  static constexpr int kRunKeys = 256;

  /// Finds the holders of the keys from `from` up to, not including, `to`.
  /// REQUIRES: to - from <= kRunKeys.
  void Find(std::span<Source> sources, int from, int to, int keys) {
    from_ = from;
    std::memset(bits_, 0, sizeof bits_);
    const int n = to - from;
    for (size_t s = 0; s < sources.size(); ++s) {
      // Bit i: the file has a slice of key from + i.
      uint64_t held[kRunKeys / 64] = {};
      if (const uint8_t* p = sources[s].Entries(from, to - 1, keys)) {
        Held(p, n, held);
      } else {
        for (int i = 0; i < n; ++i) {
          uint32_t start, end;
          const uint64_t one = sources[s].Bounds(from + i, keys, &start, &end);
          held[i / 64] |= one << (i % 64);
        }
      }
      const uint64_t bit = uint64_t{1} << (s % 64);
      for (size_t w = 0; w < kRunKeys / 64; ++w) {
        for (uint64_t b = held[w]; b != 0; b &= b - 1) {
          bits_[w * 64 + static_cast<size_t>(std::countr_zero(b))][s / 64] |= bit;
        }
      }
    }
  }

  /// Sets bit i of `held` where table entry i + 1 of `p` (little-endian, as
  /// the machine's own on the SSE2 path) is above entry i, for i below `n`.
  static void Held(const uint8_t* p, int n, uint64_t* held) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i sign = _mm_set1_epi32(static_cast<int>(0x80000000u));
    for (; i + 4 <= n; i += 4) {
      const __m128i a =
          _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * i)), sign);
      const __m128i b =
          _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * i + 4)), sign);
      const auto four =
          static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(b, a))));
      held[i / 64] |= uint64_t{four} << (i % 64);
    }
#endif
    for (; i < n; ++i) {
      const uint64_t one = Get32(p + 4 * i) < Get32(p + 4 * i + 4);
      held[i / 64] |= one << (i % 64);
    }
  }

  /// Calls `use(s)` for each file `s` with a slice of `key`, in spill order.
  template <class Use>
  void ForEach(int key, Use use) const {
    for (size_t word = 0; word < kWords; ++word) {
      for (uint64_t bits = bits_[key - from_][word]; bits != 0; bits &= bits - 1) {
        use(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
      }
    }
  }

 private:
  static constexpr size_t kWords = (kMaxTemporaryFiles + 63) / 64;
  uint64_t bits_[kRunKeys][kWords];
  int from_ = 0;
};

/// The first pass: the length of `key`'s joined list, from the tables and
/// the first and last item of every slice, with the checks the assembly
/// makes. Ends the run where the assembly would.
size_t JoinedLength(const BuilderValues& values, std::span<Source> sources, const Holders& holders,
                    int key) {
  ListEnd list;
  holders.ForEach(key, [&](size_t s) {
    Source& source = sources[s];
    Slice slice;
    ReadSlice(source, key, values.keys, &slice);
    bool repeat = slice.head == kItemBytes && list.EndsWith(slice.first);
    size_t keep = repeat ? slice.bytes - kItemBytes : slice.bytes;
    if (list.length() + keep > kJoinBufferBytes) Overflow(values, key);
    uint8_t last[kItemBytes];
    size_t n = keep < sizeof last ? keep : sizeof last;
    ReadSliceEnd(source, slice, n, last);
    list.Append(last, keep);
  });
  return list.length();
}

/// The second pass: assembles `key`'s joined list in `joined`; returns its
/// length. A slice that begins with the item the list so far ends with (the
/// same line offered on both sides of a spill) gives that item once.
size_t Assemble(const BuilderValues& values, std::span<Source> sources, const Holders& holders,
                int key, std::array<uint8_t, kJoinBufferBytes>& joined) {
  size_t length = 0;
  holders.ForEach(key, [&](size_t s) {
    Source& source = sources[s];
    const std::string& name = source.file->name;
    Slice slice;
    ReadSlice(source, key, values.keys, &slice);
    bool repeat = slice.head == kItemBytes && length >= kItemBytes &&
                  std::memcmp(slice.first, joined.data() + length - kItemBytes, kItemBytes) == 0;
    size_t keep = repeat ? slice.bytes - kItemBytes : slice.bytes;
    // The first pass let this length through: the file changed since.
    if (length + keep > joined.size()) Fail(Format(msg::kCantReadTemporary, name));
    if (!repeat) {
      for (size_t i = 0; i < slice.head; ++i) joined[length + i] = slice.first[i];
      length += slice.head;
    }
    if (slice.bytes > slice.head) {
      if (slice.bytes_in_window != nullptr) {
        std::memcpy(joined.data() + length, slice.bytes_in_window + slice.head,
                    slice.bytes - slice.head);
      } else {
        Check(source.lists.Read(slice.start + slice.head, joined.data() + length,
                                slice.bytes - slice.head),
              name, false);
      }
      length += slice.bytes - slice.head;
    }
  });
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
    sources[i].Open(file, values.keys);
  }
  std::array<uint8_t, kJoinBufferBytes> joined;

  // Two passes, so that the index goes out front to back (a pipe cannot
  // seek back to its table): the first learns the length of every joined
  // list, the second writes them. The progress line is the second pass's;
  // when the first ends the run, it prints the lines the run would have
  // shown up to that key, so that a failure reads the same either way.
  CountingFormat progress(msg::kJoinProgress);
  // Which files hold each key, found a run of keys at a time.
  Holders holders;
  auto find_holders = [&](int from) {
    if (from % Holders::kRunKeys != 0) return;
    const int to = from + Holders::kRunKeys < values.keys ? from + Holders::kRunKeys : values.keys;
    holders.Find(sources, from, to, values.keys);
  };
  int key = 0;
  try {
    for (; key < values.keys; ++key) {
      find_holders(key);
      writer.Plan(key, JoinedLength(values, sources, holders, key));
    }
  } catch (const Failure&) {
    for (int shown = 0; shown <= key; ++shown) console.Print(progress, shown);
    throw;
  }
  writer.Begin();
  for (key = 0; key < values.keys; ++key) {
    console.Print(progress, key);
    find_holders(key);
    size_t length = Assemble(values, sources, holders, key, joined);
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
