/*
 * Serves lookups over a reader's files and hands out the resulting lines. The Find calls go to
 * words_, hanzi_ and pinyin_, and Next then walks results_, taking a line from arena_ if it was
 * kept there and from the dictionary otherwise. Dictionary bytes for lookups pass through one
 * window that Bytes refills, so a view into it lasts only until the next refill. An empty view
 * means the end of the dictionary or a failed read, and read_failed_ tells which. Index values are
 * checked before use, and Fail records a fault that Next repeats until Reset.
 */
#include "reader/cursor.h"

#include <algorithm>
#include <cstring>

#include "common/format.h"
#include "index_format/little_endian.h"
#include "reader/file_reads.h"
#include "reader/index_structure.h"
#include "reader/item_rules.h"
#include "reader/reader_messages.h"

namespace dix::reader {
Cursor::Cursor(const Reader& reader)
    : reader_(reader), window_(kWindowBytes), words_(*this), hanzi_(*this), pinyin_(*this) {
  // Room for the longest list ReadList accepts, with an entry of kItemBytes on each side of it.
  slot_.resize(2 * kItemBytes + kJoinBufferBytes);
  results_.reserve(kMostItems);
  // Keep does not let the arena grow past this, so adding a line does not move those already kept.
  arena_.reserve(kArenaBytes);
}

// Returns the code so that a caller can fail and return in one statement. The failure stays: Next
// gives the same code until the mode changes.
int Cursor::Fail(int code, std::string message) {
  message_ = std::move(message);
  mode_ = Mode::kFailed;
  failed_code_ = code;
  return code;
}

// The window is left alone, so bytes it holds can serve the next lookup. Pointers to kept lines
// must not be used after this.
void Cursor::Reset() {
  message_.clear();
  mode_ = Mode::kNone;
  next_ = 0;
  results_.clear();
  arena_.clear();
}

int Cursor::FindWords(std::string_view query, int word_limit, int flags) {
  return words_.Find(query, word_limit, flags);
}

int Cursor::FindPinyin(const PinyinTable& table, std::string_view query, int groups) {
  return pinyin_.Find(table, query, groups);
}

int Cursor::FindHanzi(std::string_view word, int groups) {
  return hanzi_.Find(word, groups);
}

// An empty results_ is a success too: Next then gives DIX_DONE at once.
int Cursor::Ready() {
  next_ = 0;
  mode_ = Mode::kResults;
  return DIX_OK;
}

int Cursor::ReadFailure() {
  return Fail(DIX_EIO, Format(msg::kReadFailed, reader_.dictionary_name()));
}

// Gives fewer than `n` bytes at the end of the dictionary, and none at or past it. `ahead` sets
// how much to read when the window misses. `n` must not exceed kWindowBytes, the most that one
// read puts into the window.
std::string_view Cursor::Bytes(uint32_t offset, uint32_t n, uint32_t ahead) {
  read_failed_ = false;
  const uint32_t size = reader_.dictionary_size();
  if (offset >= size) return {};
  n = std::min(n, size - offset);
  // The window serves a request only when it holds the whole range. If it holds 1000 to 1500 and
  // 200 bytes at 1400 are wanted, it is read anew from 1400.
  if (offset < window_start_ || offset + n > window_start_ + window_size_) {
    const uint32_t want = std::min({std::max(n, ahead), kWindowBytes, size - offset});
    ++reads_;
    if (!ReadFully(reader_.dictionary(), offset, window_.data(), want)) {
      // A failed read may have overwritten part of the window, so nothing in it counts as held any
      // more.
      window_size_ = 0;
      read_failed_ = true;
      return {};
    }
    window_start_ = offset;
    window_size_ = want;
  }
  return {window_.data() + (offset - window_start_), n};
}

// Returns what the window has from `offset` on, reading only if that byte is not there. The result
// may be shorter than `most` without the dictionary ending, so a short view proves nothing about
// the end.
std::string_view Cursor::Held(uint32_t offset, uint32_t most) {
  if (Bytes(offset, 1).empty()) return {};
  return {window_.data() + (offset - window_start_),
          std::min(most, window_start_ + window_size_ - offset)};
}

// Returns the offset just after the line feed: "abc" and a line feed at 100 give 104. A last line
// without one ends at the dictionary's size. After a failed read the result is only where the
// search stopped, so callers must look at read_failed_ first.
uint32_t Cursor::LineEnd(uint32_t offset) {
  // Cleared here because a line found in the window never reaches Bytes, which would otherwise
  // clear it.
  read_failed_ = false;
  for (uint32_t at = offset;;) {
    // What the window holds from `at` on, before anything is read.
    std::string_view bytes;
    // Takes what is left in the window, however little. Asking Bytes for kNearBytes here would
    // read again whenever fewer than that remained.
    if (at >= window_start_ && at < window_start_ + window_size_) {
      bytes = {window_.data() + (at - window_start_), window_start_ + window_size_ - at};
    } else {
      bytes = Bytes(at, kNearBytes);
    }
    if (bytes.empty()) return read_failed_ ? at : reader_.dictionary_size();
    const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
    if (lf != nullptr)
      return at + static_cast<uint32_t>(static_cast<const char*>(lf) - bytes.data()) + 1;
    at += static_cast<uint32_t>(bytes.size());
  }
}

// Searches backwards in blocks of up to kNearBytes for the last line feed before `offset`. For
// offset 100 with that line feed at 59 it returns 60; with none it returns 0.
uint32_t Cursor::LineStartOf(uint32_t offset) {
  while (offset > 0) {
    const uint32_t from = offset > kNearBytes ? offset - kNearBytes : 0;
    std::string_view bytes = Bytes(from, offset - from);
    if (bytes.empty()) return offset;  // read_failed_ tells
    const size_t lf = bytes.rfind('\n');
    if (lf != std::string_view::npos) return from + static_cast<uint32_t>(lf) + 1;
    offset = from;
  }
  return 0;
}

// `offset` must not lie past the dictionary's end, since the byte before it is read. `line`
// receives the start of the line around it, and `is_start` whether a read may begin there.
int Cursor::ReadStart(uint32_t offset, uint32_t piece, uint32_t& line, bool& is_start) {
  line = offset;
  is_start = true;
  if (offset == 0) return DIX_OK;
  std::string_view before = Bytes(offset - 1, 1);
  if (read_failed_) return ReadFailure();
  if (before[0] == '\n') return DIX_OK;
  // Inside a line: a later piece of a line too long for one read is where
  // a builder's read starts, but no line of its own.
  line = LineStartOf(offset);
  if (read_failed_) return ReadFailure();
  // With pieces of 1000 bytes and a line that starts at 5000, offset 7000 is accepted and 7001 is
  // not.
  is_start = (offset - line) % piece == 0;
  return DIX_OK;
}

// Tests one item against the dictionary's text, which ReadList leaves undone to save a read for
// each item. `list` must be ascending, because the search for the item's position in the error
// text is binary.
int Cursor::CheckItem(const IndexFile& index, int key, const std::vector<uint32_t>& list,
                      uint32_t item, uint32_t& line) {
  bool is_start;
  const auto piece = static_cast<uint32_t>(index.values().read_bytes());
  if (int code = ReadStart(item, piece, line, is_start)) return code;
  if (is_start) return DIX_OK;
  const long i = std::lower_bound(list.begin(), list.end(), item) - list.begin();
  const long at = index.ListStart(key) + kItemBytes * i;
  return DoesNotFit(index, key,
                    ItemFaultText(ItemFault::kNotLineStart, index.values(), key, i + 1, at, item, 0,
                                  reader_.dictionary_size()));
}

// The same test for a first-entry value; the place reported is the start of the slot, not of its
// list.
int Cursor::CheckFirst(const IndexFile& index, int key, uint32_t first, uint32_t& line) {
  bool is_start;
  const auto piece = static_cast<uint32_t>(index.values().read_bytes());
  if (int code = ReadStart(first, piece, line, is_start)) return code;
  if (is_start) return DIX_OK;
  return DoesNotFit(index, key,
                    FirstEntryFaultText(FirstEntryFault::kNotLineStart, index.values(), key,
                                        index.SlotStart(key), first, reader_.dictionary_size()));
}

// Needs no dictionary read: the value is compared with the size, and whether it starts a line is
// left to CheckFirst.
int Cursor::CheckFirstEntry(const IndexFile& index, int key, uint32_t first) {
  const long size = reader_.dictionary_size();
  const FirstEntryFault fault = FaultOfFirstEntry(first, size, AnyStart);
  if (fault == FirstEntryFault::kNone) return DIX_OK;
  return DoesNotFit(
      index, key,
      FirstEntryFaultText(fault, index.values(), key, index.SlotStart(key), first, size));
}

int Cursor::Damaged(const IndexFile& index, const std::string& fault) {
  return Fail(DIX_EDAMAGED, Format(msg::kDamaged, index.name(), fault));
}

// Both outcomes return DIX_EDAMAGED. The probe of other keys decides whether the message speaks of
// damage or of another dictionary.
int Cursor::DoesNotFit(const IndexFile& index, int key, const std::string& fault) {
  if (!MisfitsElsewhere(index, key)) return Damaged(index, fault);
  return Fail(DIX_EDAMAGED,
              Format(msg::kOtherDictionary, index.name(), reader_.dictionary_name(), fault));
}

// A single misfit under another key is enough for true. A read that fails gives false, so the
// fault first found is then reported as damage. The probes may refill the window, so views into it
// do not survive this call.
bool Cursor::MisfitsElsewhere(const IndexFile& index, int key) {
  // A damaged index goes wrong in one place; one built from another
  // dictionary (or from this one before lines were added or removed) points
  // past the end or into lines nearly everywhere. Asked only once a lookup
  // has failed, so its few reads cost a lookup nothing.
  constexpr int kProbes = 32;
  const auto piece = static_cast<uint32_t>(index.values().read_bytes());
  const uint32_t size = reader_.dictionary_size();
  int probed = 0;
  for (int other = 0; other < index.values().keys && probed < kProbes; ++other) {
    if (other == key || index.ItemCount(other) == 0) continue;
    ++probed;
    uint8_t bytes[kItemBytes];
    ++reads_;
    if (!ReadFully(index.file(), index.ListStart(other), bytes, kItemBytes)) return false;
    const uint32_t item = Get24(bytes);
    if (item >= size) return true;
    uint32_t line;
    bool is_start;
    // A failure here has already set the cursor's message through Fail; the caller's own Fail then
    // replaces it.
    if (ReadStart(item, piece, line, is_start) != DIX_OK) return false;
    if (!is_start) return true;
  }
  return false;
}

// Gives the first-entry values of `key` and of the key after it. The last key has no successor, so
// `next` is then the dictionary's size.
int Cursor::ReadFirstEntries(const IndexFile& index, int key, uint32_t& first, uint32_t& next) {
  const uint32_t start = index.SlotStart(key);
  const bool last = key + 1 == index.values().keys;
  const uint32_t end = last ? start : index.SlotStart(key + 1);
  uint8_t bytes[2 * kItemBytes];
  // Both in one read when the slot between them is short.
  const bool apart = !last && end - start > 512;
  ++reads_;
  // Slots starting at 1000 and 1400 are 400 bytes apart and come in one read through slot_. At
  // 1000 and 1600 the distance is over 512, so two reads of kItemBytes fetch the values without
  // what lies between.
  bool ok = ReadFully(index.file(), start, apart ? bytes : slot_.data(),
                      apart || last ? kItemBytes : end - start + kItemBytes);
  if (ok && apart) {
    ++reads_;
    ok = ReadFully(index.file(), end, bytes + kItemBytes, kItemBytes);
  }
  if (!ok) return Fail(DIX_EIO, Format(msg::kReadFailed, index.name()));
  first = Get24(apart ? bytes : slot_.data());
  next = last ? reader_.dictionary_size()
              : Get24(apart ? bytes + kItemBytes : slot_.data() + (end - start));
  if (int code = CheckFirstEntry(index, key, first)) return code;
  return last ? DIX_OK : CheckFirstEntry(index, key + 1, next);
}

// `first` and `next_first` may be null when they are not wanted. After a failure `list` may hold
// the items before the faulty one, so it must not be used.
int Cursor::ReadList(const IndexFile& index, int key, std::vector<uint32_t>& list, uint32_t* first,
                     uint32_t* next_first) {
  list.clear();
  const IndexLayout& values = index.values();
  const uint32_t start = index.SlotStart(key);
  const uint32_t list_start = index.ListStart(key);
  const uint32_t end = index.SlotEnd(key);
  const long count = index.ItemCount(key);
  // Tested before the read, because slot_ has a fixed size and the length comes from the index.
  if (end - list_start > kJoinBufferBytes) {
    return Damaged(index, Format(msg::kFaultListTooLong, SlotLabel(values, key),
                                 static_cast<long>(end - list_start), static_cast<long>(list_start),
                                 static_cast<long>(kJoinBufferBytes)));
  }
  // The slot, and the next slot's first-entry value when it is asked for.
  const bool next = next_first != nullptr && key + 1 < values.keys;
  const size_t bytes = end - start + (next ? kItemBytes : 0);
  ++reads_;
  if (!ReadFully(index.file(), start, slot_.data(), bytes)) {
    return Fail(DIX_EIO, Format(msg::kReadFailed, index.name()));
  }
  const uint8_t* items = slot_.data() + (list_start - start);
  if (first != nullptr) {
    *first = Get24(slot_.data());
    if (int code = CheckFirstEntry(index, key, *first)) return code;
  }
  if (next_first != nullptr) {
    *next_first = next ? Get24(slot_.data() + (end - start)) : reader_.dictionary_size();
    if (next) {
      if (int code = CheckFirstEntry(index, key + 1, *next_first)) return code;
    }
  }
  const long size = reader_.dictionary_size();
  // Below every offset, so that a first item of 0 still counts as larger than the one before it.
  long previous = -1;
  for (long i = 0; i < count; ++i) {
    const long item = Get24(items + kItemBytes * i);
    // Line starts are checked for the items a lookup uses (CheckItem).
    const ItemFault fault = FaultOfItem(item, previous, size, AnyStart);
    if (fault != ItemFault::kNone) {
      const long at = list_start + kItemBytes * i;
      const std::string text = ItemFaultText(fault, values, key, i + 1, at, item, previous, size);
      // An item past the dictionary's end may mean a different dictionary, so DoesNotFit probes
      // further. The other faults are charged to the index itself without probing.
      return fault == ItemFault::kBeyond ? DoesNotFit(index, key, text) : Damaged(index, text);
    }
    list.push_back(static_cast<uint32_t>(item));
    previous = item;
  }
  return DIX_OK;
}

// `length` is that of the whole line and `available` the part handed out, at most DIX_LINE_BYTES.
// A line from 100 to 160 has length 60.
int Cursor::Emit(uint32_t offset, int group, dix_line& line) {
  const uint32_t end = LineEnd(offset);
  if (read_failed_) return ReadFailure();
  line.offset = offset;
  line.length = end - offset;
  line.available = std::min<uint32_t>(line.length, DIX_LINE_BYTES);
  // Fetched after LineEnd, which may have moved the window past the start of a long line. The
  // pointer handed out is good until the window is next refilled.
  std::string_view bytes = Bytes(offset, line.available);
  if (read_failed_) return ReadFailure();
  line.bytes = bytes.data();
  line.group = group;
  return DIX_ROW;
}

// A line that does not fit, or comes without its line feed, leaves `result` unchanged, and
// EmitResult then reads it from the dictionary.
void Cursor::Keep(Result& result, std::string_view line) {
  // Lines are kept whole, with their line feed, while there is room.
  if (line.empty() || line.back() != '\n' || arena_.size() + line.size() > kArenaBytes) return;
  result.kept_at = static_cast<uint32_t>(arena_.size());
  result.kept = static_cast<uint32_t>(line.size());
  arena_.insert(arena_.end(), line.begin(), line.end());
}

int Cursor::EmitResult(const Result& r, dix_line& line) {
  // Zero can stand for "not kept", since a kept line has at least its line feed.
  if (r.kept == 0) return Emit(r.offset, r.group, line);
  line.offset = r.offset;
  line.length = line.available = r.kept;
  line.bytes = Kept(r).data();
  line.group = r.group;
  return DIX_ROW;
}

int Cursor::Next(dix_line& line) {
  switch (mode_) {
    case Mode::kNone:
      return Fail(DIX_EMISUSE, msg::kMisuse);
    case Mode::kFailed:
      return failed_code_;
    case Mode::kResults:
      break;
  }
  if (next_ == results_.size()) return DIX_DONE;
  // next_ moves on even if the line cannot be read; the failure changes the mode, so later calls
  // return its code and not the next row.
  return EmitResult(results_[next_++], line);
}

// Copies straight into the caller's buffer and leaves the window as it is. With 1000 bytes in the
// dictionary, 200 asked for at 900 give 100; at or past the end `got` is 0 and the call still
// succeeds. A failed read puts the cursor into the failed mode, which also ends results not yet
// fetched.
int Cursor::Read(uint32_t offset, char* buffer, size_t size, size_t& got) {
  got = 0;
  const uint32_t total = reader_.dictionary_size();
  if (offset >= total) return DIX_OK;
  const size_t n = std::min<size_t>(size, total - offset);
  ++reads_;
  if (!ReadFully(reader_.dictionary(), offset, buffer, n)) return ReadFailure();
  got = n;
  return DIX_OK;
}

}  // namespace dix::reader
