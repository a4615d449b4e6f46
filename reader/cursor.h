// What one thread's lookups work with: a window of dictionary bytes read by
// pread, the checked posting lists of the lookup, and the lines it found.
// What a kind of lookup keeps for itself is in its own class (word_search.h,
// ...). All of it is allocated when the cursor is made; a lookup allocates
// nothing more.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/dixread.h"
#include "reader/hanzi_search.h"
#include "reader/pinyin_search.h"
#include "reader/pinyin_table.h"
#include "reader/reader.h"
#include "reader/word_search.h"

namespace dix::reader {

class Cursor {
 public:
  explicit Cursor(const Reader& reader);

  const Reader& reader() const { return reader_; }
  const std::string& message() const { return message_; }
  uint64_t reads() const { return reads_; }

  /// Records a failure and returns its code.
  int Fail(int code, std::string message);
  /// Records a failed read of the dictionary.
  int ReadFailure();
  /// Clears the message and ends the previous lookup.
  void Reset();

  int FindWords(std::string_view query, int word_limit, int flags);
  int FindHanzi(std::string_view word, int groups);
  /// The lines of `table` (made from this cursor's dictionary) whose
  /// reading matches the pinyin `query`; each is read and checked again.
  int FindPinyin(const PinyinTable& table, std::string_view query, int groups);
  int Next(dix_line& line);
  int Read(uint32_t offset, char* buffer, size_t size, size_t& got);

  /// The dictionary bytes [offset, offset + n) or fewer at its end, read
  /// through the window, which a read fills with `ahead` bytes or n if more.
  /// REQUIRES: n <= kWindowBytes.
  std::string_view Bytes(uint32_t offset, uint32_t n, uint32_t ahead = kNearBytes);
  /// The bytes from `offset` on that the window holds, at most `most`,
  /// after a read like Bytes' when it holds none: a look further on that
  /// costs no read of its own.
  std::string_view Held(uint32_t offset, uint32_t most);
  /// Whether the last Bytes or Held call failed to read.
  bool read_failed() const { return read_failed_; }

  /// Where the line that holds `offset` starts (reading backwards).
  uint32_t LineStartOf(uint32_t offset);
  /// Where the line that starts at `offset` ends: after its line feed, or
  /// at the end of the dictionary.
  uint32_t LineEnd(uint32_t offset);

  static constexpr uint32_t kWindowBytes = 64 * 1024;
  /// What a lookup of scattered lines reads at a time.
  static constexpr uint32_t kNearBytes = 4096;
  /// What a walk through consecutive lines reads at a time.
  static constexpr uint32_t kWalkBytes = 8 * 1024;
  /// The longest list a slot can hold, in items.
  static constexpr size_t kMostItems = kJoinBufferBytes / kItemBytes;

  // What a lookup of one kind (word_search.h, hanzi_search.h, pinyin_search.h) works with.

  /// A line found, as Next hands it out.
  struct Result {
    uint32_t offset;
    uint64_t rank;  // RankKey: lower first
    int group;
    uint32_t kept_at = 0;  // the line's bytes in arena_, when kept
    uint32_t kept = 0;
  };
  /// The lines the lookup in progress found, in the order Next gives them.
  std::vector<Result>& results() { return results_; }
  /// Keeps `line` (the result's whole line) in the arena when it fits, so
  /// that handing it out needs no second read.
  void Keep(Result& result, std::string_view line);
  /// The bytes Keep kept of `result`. REQUIRES: result.kept != 0.
  std::string_view Kept(const Result& result) const {
    return {arena_.data() + result.kept_at, result.kept};
  }
  /// Ends a lookup that found results(): Next hands them out. Returns DIX_OK.
  int Ready();

  /// Reads `key`'s items into `list`, checked: inside the dictionary,
  /// ascending, no repeats; with a reverse index also its first-entry value
  /// into `first` and that of the next slot (the dictionary's size after the
  /// last) into `next_first`. Returns DIX_OK or DIX_EIO / DIX_EDAMAGED.
  int ReadList(const IndexFile& index, int key, std::vector<uint32_t>& list,
               uint32_t* first = nullptr, uint32_t* next_first = nullptr);
  /// Checks that `item`, found in `list` (the items of `key`), starts a
  /// read of the builder; sets `line` to the start of the line it is in
  /// (itself, unless it is a later piece of a long line).
  int CheckItem(const IndexFile& index, int key, const std::vector<uint32_t>& list, uint32_t item,
                uint32_t& line);
  /// The same for the first-entry value `first` of `key`.
  int CheckFirst(const IndexFile& index, int key, uint32_t first, uint32_t& line);
  /// The first-entry values of `key` and of the key after it (the
  /// dictionary's size after the last), checked against the dictionary.
  int ReadFirstEntries(const IndexFile& index, int key, uint32_t& first, uint32_t& next);

 private:
  int EmitResult(const Result& result, dix_line& line);
  static constexpr size_t kArenaBytes = 64 * 1024;

  int CheckFirstEntry(const IndexFile& index, int key, uint32_t first);
  // Records that `index` is damaged, as `fault` says.
  int Damaged(const IndexFile& index, const std::string& fault);
  // The same for a fault of `key`'s slot against the dictionary (an offset
  // past its end or inside a line), unless other slots do not fit it either:
  // then the index was built from another dictionary.
  int DoesNotFit(const IndexFile& index, int key, const std::string& fault);
  // Whether the first item of another slot than `key`'s (of the first few
  // that have one) is past the dictionary or no start of a builder's read.
  bool MisfitsElsewhere(const IndexFile& index, int key);
  int Emit(uint32_t offset, int group, dix_line& line);
  // Whether `offset` starts a read of lines of at most `piece` bytes, and
  // where the line it is in starts.
  int ReadStart(uint32_t offset, uint32_t piece, uint32_t& line, bool& is_start);

  const Reader& reader_;
  std::string message_;
  uint64_t reads_ = 0;
  bool read_failed_ = false;

  std::vector<char> window_;
  uint32_t window_start_ = 0;
  uint32_t window_size_ = 0;

  // The lookup in progress.
  enum class Mode { kNone, kResults, kFailed };
  Mode mode_ = Mode::kNone;
  int failed_code_ = 0;
  std::vector<uint8_t> slot_;  // the bytes of the slot read last
  std::vector<Result> results_;
  std::vector<char> arena_;
  size_t next_ = 0;

  // What each kind of lookup keeps for itself.
  WordSearch words_;
  HanziSearch hanzi_;
  PinyinSearch pinyin_;
};

}  // namespace dix::reader
