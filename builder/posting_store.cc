#include "builder/posting_store.h"

#include "base/failure.h"
#include "base/messages.h"

namespace dix {

PostingStore::PostingStore(const BuilderValues& values, BlockAllocator& allocator, Console& console)
    : values_(values),
      allocator_(allocator),
      console_(console),
      records_(static_cast<size_t>(values.keys)),
      listed_((static_cast<size_t>(values.keys) + 63) / 64) {}

PostingStore::~PostingStore() {
  for (int key = 0; key < keys(); ++key) Release(key);
}

void PostingStore::Release(int key) {
  Record& r = records_[static_cast<size_t>(key)];
  if (r.length > 0) allocator_.Release(r.block, static_cast<size_t>(r.length));
  r.block = nullptr;
  r.length = 0;
  r.room = 0;
  listed_[static_cast<size_t>(key) / 64] &= ~(uint64_t{1} << (key % 64));
  r.ascending = true;
}

inline bool PostingStore::Contains(const Record& record, int32_t offset) const {
  // Items are compared as 3-byte numbers with a zero fourth byte, so an
  // offset beyond three bytes matches nothing.
  auto wanted = static_cast<uint32_t>(offset);
  if (wanted > 0xFFFFFF || record.length == 0) return false;
  auto item_at = [&](int32_t at) { return Get24(record.block + at); };
  if (record.ascending && wanted > item_at(record.length - kItemBytes)) return false;
  for (int32_t at = record.length - kItemBytes; at >= 0; at -= kItemBytes) {
    if (item_at(at) == wanted) return true;
  }
  return false;
}

int PostingStore::SpillAndFail() {
  if (spill_ == nullptr) Fail(msg::kNotEnoughMemory);
  spill_->Spill(*this);
  return -1;
}

// Add when the list is empty, full, out of order, reported, or may hold the
// offset already.
int PostingStore::AddAnyway(std::string_view text, int32_t offset, int key) {
  Record& r = records_[static_cast<size_t>(key)];
  const int32_t old_length = r.length;
  if (report_above_ && old_length > *report_above_) {
    if (values_.report_names_keyword) {
      console_.Print(msg::kForwardReport, offset, key, old_length, text);
    } else {
      unsigned first = text.size() > 0 ? static_cast<unsigned char>(text[0]) : 0;
      unsigned second = text.size() > 1 ? static_cast<unsigned char>(text[1]) : 0;
      console_.Print(msg::kReverseReport, first, second, offset, key, old_length);
    }
  }
  const bool duplicate = Contains(r, offset);
  if (duplicate && !values_.duplicate_stores_again) return 0;

  // The list grows into a block of exactly its new size, the old one held
  // until then (the allocator may keep it where it is); a list longer than
  // the scratch limit is refused like a failed allocation.
  const int32_t length = old_length + (duplicate ? 0 : kItemBytes);
  if (length > kScratchListBytes) return SpillAndFail();
  uint8_t* block = old_length > 0 ? allocator_.Grow(r.block, static_cast<size_t>(old_length),
                                                    static_cast<size_t>(length))
                                  : allocator_.Allocate(static_cast<size_t>(length));
  if (block == nullptr) return SpillAndFail();
  if (!duplicate) {
    auto v = static_cast<uint32_t>(offset);
    if (old_length > 0) {
      r.ascending = r.ascending && (v & 0xFFFFFF) > Get24(block + old_length - kItemBytes);
    }
    Put24(block + old_length, v);
  }
  if (old_length == 0) listed_[static_cast<size_t>(key) / 64] |= uint64_t{1} << (key % 64);
  r.block = block;
  r.length = length;
  const size_t room = allocator_.GrowsInPlaceTo(static_cast<size_t>(length));
  constexpr auto kLimit = static_cast<size_t>(kScratchListBytes);
  r.room = static_cast<uint16_t>(room < kLimit ? room : kLimit);
  return 0;
}

void PostingStore::OutOfMemory() {
  Fail(msg::kNotEnoughMemory);
}

}  // namespace dix
