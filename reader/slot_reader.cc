/*
 * Fetches one key's slot at a time from an index file into a buffer reused between calls, and
 * turns its packed values into dictionary offsets. ReadList and ReadFirstEntries compare values
 * only with the dictionary's size and, in a list, with the item before, which costs no dictionary
 * read. CheckItem and CheckFirst later look through the window at the text around a single offset
 * the caller means to use. A fault that depends on the dictionary goes through DoesNotFit, which
 * samples other slots to choose between two messages. Failures are recorded in the shared outcome
 * and come back as a nonzero code.
 */
#include "reader/slot_reader.h"

#include <algorithm>

#include "base/format.h"
#include "index_format/little_endian.h"
#include "reader/file_reads.h"
#include "reader/index_structure.h"
#include "reader/item_rules.h"
#include "reader/reader_messages.h"

namespace dix::reader {

SlotReader::SlotReader(const Reader& reader, DictionaryWindow& window, ResultSet& outcome)
    : reader_(reader), window_(window), outcome_(outcome) {
  // Sized once for the largest read ReadList allows: a list of kJoinBufferBytes with a first-entry
  // value before it and the next slot's after it. Nothing enlarges it later.
  slot_.resize(2 * kItemBytes + kJoinBufferBytes);
}

bool SlotReader::ReadIndex(const IndexFile& index, uint32_t offset, void* buffer, size_t n) {
  // Counted before the read, so a failed one counts too.
  ++reads_;
  return ReadFully(index.file(), offset, buffer, n);
}

int SlotReader::ReadStart(uint32_t offset, uint32_t piece, uint32_t& line, bool& is_start) {
  line = offset;
  is_start = true;
  if (offset == 0) return DIX_OK;
  std::string_view before = window_.Bytes(offset - 1, 1);
  // The window must be asked about failure before the byte is looked at.
  if (window_.read_failed()) return outcome_.ReadFailure();
  if (before[0] == '\n') return DIX_OK;
  // Inside a line: a later piece of a line too long for one read is where
  // a builder's read starts, but no line of its own.
  line = window_.LineStartOf(offset);
  if (window_.read_failed()) return outcome_.ReadFailure();
  // The builder cuts a long line every `piece` bytes from its start. With a line at 5000 and
  // pieces of 1000, offset 7000 gives 2000 % 1000 = 0 and is a start; 7001 leaves 1 and is not.
  is_start = (offset - line) % piece == 0;
  return DIX_OK;
}

int SlotReader::CheckItem(const IndexFile& index, int key, const std::vector<uint32_t>& list,
                          uint32_t item, uint32_t& line) {
  bool is_start;
  const auto piece = static_cast<uint32_t>(index.values().read_bytes());
  if (int code = ReadStart(item, piece, line, is_start)) return code;
  if (is_start) return DIX_OK;
  // The search needs the ascending order ReadList has checked. It serves only the message: in {10,
  // 25, 40}, item 25 gives i = 1, reported as item 2 at one item's width past the list's start.
  const long i = std::lower_bound(list.begin(), list.end(), item) - list.begin();
  const long at = index.ListStart(key) + kItemBytes * i;
  return DoesNotFit(index, key,
                    ItemFaultText(ItemFault::kNotLineStart, index.values(), key, i + 1, at, item, 0,
                                  reader_.dictionary_size()));
}

int SlotReader::CheckFirst(const IndexFile& index, int key, uint32_t first, uint32_t& line) {
  bool is_start;
  const auto piece = static_cast<uint32_t>(index.values().read_bytes());
  if (int code = ReadStart(first, piece, line, is_start)) return code;
  if (is_start) return DIX_OK;
  return DoesNotFit(index, key,
                    FirstEntryFaultText(FirstEntryFault::kNotLineStart, index.values(), key,
                                        index.SlotStart(key), first, reader_.dictionary_size()));
}

int SlotReader::CheckFirstEntry(const IndexFile& index, int key, uint32_t first) {
  const long size = reader_.dictionary_size();
  const FirstEntryFault fault = FaultOfFirstEntry(first, size, AnyStart);
  if (fault == FirstEntryFault::kNone) return DIX_OK;
  return DoesNotFit(
      index, key,
      FirstEntryFaultText(fault, index.values(), key, index.SlotStart(key), first, size));
}

int SlotReader::Damaged(const IndexFile& index, const std::string& fault) {
  return outcome_.Fail(DIX_EDAMAGED, Format(msg::kDamaged, index.name(), fault));
}

int SlotReader::DoesNotFit(const IndexFile& index, int key, const std::string& fault) {
  // The other slots are probed only here, after a fault, and the same fault text goes into either
  // message.
  if (!MisfitsElsewhere(index, key)) return Damaged(index, fault);
  return outcome_.Fail(
      DIX_EDAMAGED, Format(msg::kOtherDictionary, index.name(), reader_.dictionary_name(), fault));
}

bool SlotReader::MisfitsElsewhere(const IndexFile& index, int key) {
  // A damaged index goes wrong in one place; one built from another
  // dictionary (or from this one before lines were added or removed) points
  // past the end or into lines nearly everywhere. Asked only once a lookup
  // has failed, so its few reads cost a lookup nothing.
  constexpr int kProbes = 32;
  const auto piece = static_cast<uint32_t>(index.values().read_bytes());
  const uint32_t size = reader_.dictionary_size();
  int probed = 0;
  for (int other = 0; other < index.values().keys && probed < kProbes; ++other) {
    // The key's own slot is already known to be at fault, and empty slots have no item to test;
    // neither uses up a probe.
    if (other == key || index.ItemCount(other) == 0) continue;
    ++probed;
    uint8_t bytes[kItemBytes];
    // An index that cannot be read gives no evidence of another dictionary, so the fault stays
    // damage.
    if (!ReadIndex(index, index.ListStart(other), bytes, kItemBytes)) return false;
    const uint32_t item = Get24(bytes);
    // Tested before ReadStart, so that the window is not asked for bytes past the dictionary's
    // end.
    if (item >= size) return true;
    uint32_t line;
    bool is_start;
    if (ReadStart(item, piece, line, is_start) != DIX_OK) return false;
    if (!is_start) return true;
  }
  return false;
}

int SlotReader::ReadFirstEntries(const IndexFile& index, int key, uint32_t& first, uint32_t& next) {
  const uint32_t start = index.SlotStart(key);
  const bool last = key + 1 == index.values().keys;
  const uint32_t end = last ? start : index.SlotStart(key + 1);
  uint8_t bytes[2 * kItemBytes];
  // Both in one read when the slot between them is short.
  const bool apart = !last && end - start > 512;
  // With slots at 1000 and 1040, one read takes 40 bytes plus an item, and the second value lies
  // 40 bytes into slot_. At 1000 and 1600 the gap of 600 exceeds 512, so two item-sized reads skip
  // what is between.
  bool ok = ReadIndex(index, start, apart ? bytes : slot_.data(),
                      apart || last ? kItemBytes : end - start + kItemBytes);
  if (ok && apart) ok = ReadIndex(index, end, bytes + kItemBytes, kItemBytes);
  if (!ok) return outcome_.Fail(DIX_EIO, Format(msg::kReadFailed, index.name()));
  first = Get24(apart ? bytes : slot_.data());
  next = last ? reader_.dictionary_size()
              : Get24(apart ? bytes + kItemBytes : slot_.data() + (end - start));
  if (int code = CheckFirstEntry(index, key, first)) return code;
  // After the last key, `next` is the dictionary's size, not a stored value, so there is nothing
  // to check.
  return last ? DIX_OK : CheckFirstEntry(index, key + 1, next);
}

int SlotReader::ReadList(const IndexFile& index, int key, std::vector<uint32_t>& list,
                         uint32_t* first, uint32_t* next_first) {
  list.clear();
  const IndexLayout& values = index.values();
  const uint32_t start = index.SlotStart(key);
  const uint32_t list_start = index.ListStart(key);
  const uint32_t end = index.SlotEnd(key);
  const long count = index.ItemCount(key);
  // Must come before the read, since slot_ has a fixed size and the length comes from the index.
  if (end - list_start > kJoinBufferBytes) {
    return Damaged(index, Format(msg::kFaultListTooLong, SlotLabel(values, key),
                                 static_cast<long>(end - list_start), static_cast<long>(list_start),
                                 static_cast<long>(kJoinBufferBytes)));
  }
  // The slot, and the next slot's first-entry value when it is asked for.
  const bool next = next_first != nullptr && key + 1 < values.keys;
  const size_t bytes = end - start + (next ? kItemBytes : 0);
  if (!ReadIndex(index, start, slot_.data(), bytes)) {
    return outcome_.Fail(DIX_EIO, Format(msg::kReadFailed, index.name()));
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
  // Below every offset, so that a first item of 0 still counts as ascending.
  long previous = -1;
  for (long i = 0; i < count; ++i) {
    const long item = Get24(items + kItemBytes * i);
    // Line starts are checked for the items a lookup uses (CheckItem).
    const ItemFault fault = FaultOfItem(item, previous, size, AnyStart);
    if (fault != ItemFault::kNone) {
      const long at = list_start + kItemBytes * i;
      const std::string text = ItemFaultText(fault, values, key, i + 1, at, item, previous, size);
      // Only an item past the end can be blamed on a different dictionary; wrong order or a repeat
      // is a fault within the list itself. Items before the faulty one are left in `list`, so
      // callers must go by the code returned.
      return fault == ItemFault::kBeyond ? DoesNotFit(index, key, text) : Damaged(index, text);
    }
    list.push_back(static_cast<uint32_t>(item));
    previous = item;
  }
  return DIX_OK;
}

}  // namespace dix::reader
