#include "builder/final_index.h"

#include "base/messages.h"

namespace dix {

FinalIndexWriter::FinalIndexWriter(const BuilderValues& values, OutputFile& out, OffsetTable& table)
    : values_(values),
      out_(out),
      table_(table),
      keys_(values.keys),
      table_bytes_(static_cast<uint32_t>(values.table_bytes())),
      field_bytes_(values.first_entry_field ? kItemBytes : 0) {}

void FinalIndexWriter::Begin() {
  table_[values_.keys] = values_.table_end_entry ? next_ + kOffsetBias : 0;
  table_.WriteTo(out_);
}

void FinalIndexWriter::End() {
  std::string notice = values_.trailer_notice();
  out_.Put(notice.data(), notice.size());
  // Out now, not at the close: a failed write shows before the summary.
  out_.Flush();
}

void WriteDirect(PostingStore& store, const int32_t* first_entries, FinalIndexWriter& writer,
                 Console& console) {
  for (int key = 0; key < store.keys(); ++key) writer.Plan(key, store.List(key).size());
  writer.Begin();
  for (int key = 0; key < store.keys(); ++key) {
    writer.Slot(key, first_entries ? first_entries[key] : 0, store.List(key));
  }
  writer.End();
  console.Print(msg::kMaxLen, writer.longest());
}

}  // namespace dix
