/*
 * Checks from an index's table of slot starts, its size and its last bytes whether the file is
 * built as a given layout says. LayoutOf tells the layout from the first table entry alone;
 * CheckStructure then tests the rest and stops at the first fault, whose message it returns. Its
 * tests run in a fixed order, since later ones subtract and compare values that earlier ones have
 * bounded.
 */
#include "reader/index_structure.h"

#include "base/format.h"
#include "index_format/hanzi_slot.h"
#include "reader/reader_messages.h"

namespace dix::reader {
namespace {

// What entry 0 must hold: the first slot starts right after the table, and entries are stored with
// kOffsetBias added.
uint32_t TableStart(const IndexLayout& values) {
  return static_cast<uint32_t>(values.table_bytes()) + kOffsetBias;
}

}  // namespace

std::string SlotLabel(const IndexLayout& values, int key) {
  if (values.first_entry_field) return Format(msg::kSlotLabel, key, QwmRow(key), QwmCell(key));
  return Format(msg::kKeyLabel, key);
}

const char* KindName(const IndexLayout& values) {
  return values.reverse() ? msg::kReverseKind : msg::kForwardKind;
}

// The table, the trailer and, for each slot, a full join buffer plus the first-entry value where
// the layout has one.
uint64_t LargestIndex(const IndexLayout& values) {
  const uint64_t per_slot = (values.first_entry_field ? kItemBytes : 0) + kJoinBufferBytes;
  return static_cast<uint64_t>(values.table_bytes()) + per_slot * values.keys +
         values.trailer_notice().size();
}

const IndexLayout* LayoutOf(const uint8_t* table, size_t size) {
  if (size < 4) return nullptr;
  const uint32_t first = TableEntry(table, 0);
  if (first == TableStart(kForwardLayout)) return &kForwardLayout;
  if (first == TableStart(kReverseLayout)) return &kReverseLayout;
  return nullptr;
}

// `tail` must start where the trailer should, since its byte 0 is compared with the notice's byte
// 0. `oversize` is the caller's finding and is reported before the table is read.
Structure CheckStructure(const IndexLayout& values, const uint8_t* table, uint64_t file_size,
                         std::string_view tail, bool oversize) {
  Structure result;
  auto& fault = result.fault;
  const long table_size = values.table_bytes();
  const long size = static_cast<long>(file_size);
  if (oversize) {
    fault = Format(msg::kFaultOversize, static_cast<long>(LargestIndex(values)));
    return result;
  }
  if (size < table_size) {
    fault = Format(msg::kFaultShort, size, table_size);
    return result;
  }
  auto entry = [&](int i) { return TableEntry(table, i); };

  const uint32_t first = entry(0);
  if (first != TableStart(values)) {
    const IndexLayout& other = OtherLayout(values);
    if (first == TableStart(other)) {
      result.other_kind = true;
      fault = Format(msg::kFaultOtherLayout, first, KindName(other), KindName(values),
                     TableStart(values));
    } else {
      fault = Format(msg::kFaultEntry0, first, TableStart(values), table_size, kOffsetBias);
    }
    return result;
  }

  // Entries that mark where a slot starts, or (forward) where the last ends.
  const int keys = values.keys;
  // With a table end entry, entry `keys` marks the last slot's end and is checked like the starts;
  // without one it marks nothing and must be zero, as tested further down.
  const int last_marking = values.table_end_entry ? keys : keys - 1;
  for (int i = 1; i <= last_marking; ++i) {
    const uint32_t e = entry(i);
    // Tested before the subtraction below, which is unsigned and would wrap to a huge offset.
    if (e < kOffsetBias) {
      fault = Format(msg::kFaultBelowBias, i, e, kOffsetBias);
      return result;
    }
    const long at = e - kOffsetBias;
    if (at > size) {
      fault = Format(msg::kFaultBeyondFile, i, at, size);
      return result;
    }
    const long before = entry(i - 1) - kOffsetBias;
    // Equal starts pass here, so a slot may be empty as far as this loop goes. Entry 0 already
    // matched the table's end, so no later slot can start inside the table.
    if (at < before) {
      fault = Format(msg::kFaultDescending, i, at, i - 1, before, SlotLabel(values, i - 1));
      return result;
    }
  }

  const std::string notice = values.trailer_notice();
  const long notice_length = static_cast<long>(notice.size());
  long trailer_start;
  if (values.table_end_entry) {
    trailer_start = entry(keys) - kOffsetBias;
    // The last slot must end exactly where the trailer begins: in a file of 500 bytes with a
    // notice of 20, the end entry has to mark 480.
    if (size - trailer_start != notice_length) {
      fault = Format(msg::kFaultTrailerLength, size - trailer_start, notice_length, notice);
      return result;
    }
  } else {
    // No entry marks the last slot's end here, so the trailer is found by counting back from the
    // file's end. This test first makes sure that the table, one item for each slot and the notice
    // all fit.
    if (size < table_size + static_cast<long>(kItemBytes) * keys + notice_length) {
      fault = Format(msg::kFaultNoRoomForTrailer, size, table_size, keys);
      return result;
    }
    trailer_start = size - notice_length;
    const long last_start = entry(keys - 1) - kOffsetBias;
    if (last_start > trailer_start) {
      fault = Format(msg::kFaultLastSlot, SlotLabel(values, keys - 1), last_start, trailer_start);
      return result;
    }
  }
  // Here the trailer is the file's last notice_length bytes, all in `tail`.
  for (long i = 0; i < notice_length; ++i) {
    if (tail[static_cast<size_t>(i)] != notice[static_cast<size_t>(i)]) {
      fault = Format(msg::kFaultTrailer, trailer_start, notice, i);
      return result;
    }
  }
  if (!values.table_end_entry && entry(keys) != 0) {
    fault = Format(msg::kFaultSpareEntry, keys, entry(keys));
    return result;
  }

  // Every entry is now known to mark a place in the file, in order.
  for (int key = 0; key < keys; ++key) {
    const SlotBounds slot = SlotOf(values, table, file_size, key);
    const long start = slot.start;
    const long length = static_cast<long>(slot.end) - start;
    // A slot with a first-entry field needs at least that one item; without the field a length of
    // 0 is accepted, being a whole number of items.
    if (values.first_entry_field && length < kItemBytes) {
      fault = Format(msg::kFaultNoFirstEntry, SlotLabel(values, key), length, start);
      return result;
    }
    if (length % kItemBytes != 0) {
      fault = Format(msg::kFaultOddLength, SlotLabel(values, key), length, start);
      return result;
    }
  }
  return result;
}

}  // namespace dix::reader
