#include "common/final_index.h"

#include "common/messages.h"

namespace dix {

FinalIndexWriter::FinalIndexWriter(const BuilderValues& values, OutputFile& out, OffsetTable& table)
    : values_(values), out_(out), table_(table) {}

void FinalIndexWriter::Begin() {
  table_.WriteTo(out_);
}

void FinalIndexWriter::Slot(int key, int32_t first_entry, std::span<const uint8_t> list) {
  table_[key] = static_cast<uint32_t>(out_.position()) + kOffsetBias;
  if (values_.first_entry_field) out_.PutOffset(static_cast<uint32_t>(first_entry));
  if (!list.empty()) out_.Put(list.data(), list.size());
  auto length = static_cast<int32_t>(list.size());
  if (length > longest_) {
    longest_ = length;
    longest_key_ = key;
  }
}

void FinalIndexWriter::End() {
  table_[values_.keys] =
      values_.table_end_entry ? static_cast<uint32_t>(out_.position()) + kOffsetBias : 0;
  std::string notice = values_.trailer_notice();
  out_.Put(notice.data(), notice.size());
  out_.SeekTo(0);
  table_.WriteTo(out_);
}

void WriteDirect(PostingStore& store, const int32_t* first_entries, FinalIndexWriter& writer,
                 Console& console) {
  writer.Begin();
  for (int key = 0; key < store.keys(); ++key) {
    writer.Slot(key, first_entries ? first_entries[key] : 0, store.List(key));
  }
  writer.End();
  console.Print(msg::kMaxLen, writer.longest());
}

}  // namespace dix
