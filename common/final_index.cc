/*
 * Writes a final index in two passes, because the offset table precedes the slots it describes.
 * Plan takes the list lengths for keys from 0 upward and fixes each slot's place; Begin then
 * writes the table, Slot the contents in the same key order, and End the trailer. The running
 * offset in next_ finishes as the end of the last slot.
 */
#include "common/final_index.h"

#include <cstdlib>

#include "common/messages.h"

namespace dix {

FinalIndexWriter::FinalIndexWriter(const BuilderValues& values, OutputFile& out, OffsetTable& table)
    : values_(values), out_(out), table_(table) {}

size_t FinalIndexWriter::field_bytes() const {
  return values_.first_entry_field ? kItemBytes : 0;
}

void FinalIndexWriter::Plan(int key, size_t list_bytes) {
  if (key == 0) next_ = static_cast<uint32_t>(values_.table_bytes());
  table_[key] = next_ + kOffsetBias;
  // In the forward layout a 6-byte list for key 0 puts key 1 at 40006.
  next_ += static_cast<uint32_t>(field_bytes() + list_bytes);
  auto length = static_cast<int32_t>(list_bytes);
  // On a tie the lowest key is kept.
  if (length > longest_) {
    longest_ = length;
    longest_key_ = key;
  }
}

void FinalIndexWriter::Begin() {
  table_[values_.keys] = values_.table_end_entry ? next_ + kOffsetBias : 0;
  table_.WriteTo(out_);
}

size_t FinalIndexWriter::planned(int key) const {
  // The last key ends at next_, since the table's final entry may be 0.
  const uint32_t end = key + 1 < values_.keys ? table_[key + 1] - kOffsetBias : next_;
  return end - (table_[key] - kOffsetBias) - field_bytes();
}

void FinalIndexWriter::Slot(int key, int32_t first_entry, std::span<const uint8_t> list) {
  // The table already promised this length; anything else is a broken index.
  if (list.size() != planned(key)) std::abort();
  if (values_.first_entry_field) out_.PutOffset(static_cast<uint32_t>(first_entry));
  if (!list.empty()) out_.Put(list.data(), list.size());
}

void FinalIndexWriter::End() {
  std::string notice = values_.trailer_notice();
  out_.Put(notice.data(), notice.size());
  // Out now, not at the close: a failed write shows before the summary.
  out_.Flush();
}

void WriteDirect(PostingStore& store, const int32_t* first_entries, FinalIndexWriter& writer,
                 Console& console) {
  // The lists must stay unchanged until the second loop, or Slot aborts on a differing length.
  for (int key = 0; key < store.keys(); ++key) writer.Plan(key, store.List(key).size());
  writer.Begin();
  for (int key = 0; key < store.keys(); ++key) {
    writer.Slot(key, first_entries ? first_entries[key] : 0, store.List(key));
  }
  writer.End();
  console.Print(msg::kMaxLen, writer.longest());
}

}  // namespace dix
