#include "lookix/index_image.h"

#include <stdexcept>

#include "common/format.h"
#include "common/hanzi_slot.h"
#include "lookix/file_bytes.h"
#include "lookix/lookix_messages.h"

namespace dix::lookix {
namespace {

uint32_t Little32(const std::string& bytes, size_t at) {
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + i))); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

const char* KindName(const BuilderValues& values) {
  return &values == &kReverseBuilder ? msg::kReverseKind : msg::kForwardKind;
}

uint32_t TableStart(const BuilderValues& values) {
  return static_cast<uint32_t>(values.table_bytes()) + kOffsetBias;
}

}  // namespace

uint32_t Little24(const std::string& bytes, size_t at) {
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + i))); };
  return b(0) | (b(1) << 8) | (b(2) << 16);
}

std::string SlotLabel(const BuilderValues& values, int key) {
  if (values.first_entry_field) return Format(msg::kSlotLabel, key, QwmRow(key), QwmCell(key));
  return Format(msg::kKeyLabel, key);
}

IndexImage::IndexImage(const BuilderValues& values, std::string bytes, bool oversize)
    : values_(values), bytes_(std::move(bytes)) {
  fault_ = FindFault(oversize);
}

IndexImage IndexImage::Load(FileSystem& fs, const std::string& path, const BuilderValues& values) {
  const uint64_t largest = LargestIndex(values);
  std::string bytes = ReadFileBytes(fs, path, largest);
  bool oversize = bytes.size() > largest;
  if (oversize) bytes.resize(static_cast<size_t>(largest));
  return IndexImage(values, std::move(bytes), oversize);
}

uint64_t IndexImage::LargestIndex(const BuilderValues& values) {
  const uint64_t per_slot = (values.first_entry_field ? kItemBytes : 0) + kJoinBufferBytes;
  return static_cast<uint64_t>(values.table_bytes()) + per_slot * values.keys +
         values.trailer_notice().size();
}

const BuilderValues* IndexImage::LayoutOf(const std::string& bytes) {
  if (bytes.size() < 4) return nullptr;
  uint32_t first = Little32(bytes, 0);
  if (first == TableStart(kForwardBuilder)) return &kForwardBuilder;
  if (first == TableStart(kReverseBuilder)) return &kReverseBuilder;
  return nullptr;
}

uint32_t IndexImage::Entry(int i) const {
  return Little32(bytes_, 4 * static_cast<size_t>(i));
}

std::optional<std::string> IndexImage::FindFault(bool oversize) {
  const long table = values_.table_bytes();
  const long size = static_cast<long>(bytes_.size());
  if (oversize) return Format(msg::kFaultOversize, static_cast<long>(LargestIndex(values_)));
  if (size < table) return Format(msg::kFaultShort, size, table);

  const uint32_t first = Entry(0);
  if (first != TableStart(values_)) {
    const BuilderValues& other = values_.first_entry_field ? kForwardBuilder : kReverseBuilder;
    if (first == TableStart(other)) {
      return Format(msg::kFaultOtherLayout, first, KindName(other), KindName(values_),
                    TableStart(values_));
    }
    return Format(msg::kFaultEntry0, first, TableStart(values_), table, kOffsetBias);
  }

  // Entries that mark where a slot starts, or (forward) where the last ends.
  const int keys = values_.keys;
  const int last_marking = values_.table_end_entry ? keys : keys - 1;
  for (int i = 1; i <= last_marking; ++i) {
    const uint32_t entry = Entry(i);
    if (entry < kOffsetBias) return Format(msg::kFaultBelowBias, i, entry, kOffsetBias);
    const long at = entry - kOffsetBias;
    if (at > size) return Format(msg::kFaultBeyondFile, i, at, size);
    const long before = Entry(i - 1) - kOffsetBias;
    if (at < before) {
      return Format(msg::kFaultDescending, i, at, i - 1, before, SlotLabel(values_, i - 1));
    }
  }

  const std::string notice = values_.trailer_notice();
  const long notice_length = static_cast<long>(notice.size());
  if (values_.table_end_entry) {
    trailer_start_ = Entry(keys) - kOffsetBias;
    if (size - trailer_start_ != notice_length) {
      return Format(msg::kFaultTrailerLength, size - trailer_start_, notice_length, notice);
    }
  } else {
    if (size < table + static_cast<long>(kItemBytes) * keys + notice_length) {
      return Format(msg::kFaultNoRoomForTrailer, size, table, keys);
    }
    trailer_start_ = static_cast<uint32_t>(size - notice_length);
    const long last_start = Entry(keys - 1) - kOffsetBias;
    if (last_start > trailer_start_) {
      return Format(msg::kFaultLastSlot, SlotLabel(values_, keys - 1), last_start,
                    static_cast<long>(trailer_start_));
    }
  }
  for (long i = 0; i < notice_length; ++i) {
    if (bytes_[trailer_start_ + static_cast<size_t>(i)] != notice[static_cast<size_t>(i)]) {
      return Format(msg::kFaultTrailer, static_cast<long>(trailer_start_), notice, i);
    }
  }
  if (!values_.table_end_entry && Entry(keys) != 0) {
    return Format(msg::kFaultSpareEntry, keys, Entry(keys));
  }

  for (int key = 0; key < keys; ++key) {
    const long start = SlotStart(key);
    const long length = static_cast<long>(SlotEnd(key)) - start;
    if (values_.first_entry_field && length < kItemBytes) {
      return Format(msg::kFaultNoFirstEntry, SlotLabel(values_, key), length, start);
    }
    if (length % kItemBytes != 0) {
      return Format(msg::kFaultOddLength, SlotLabel(values_, key), length, start);
    }
  }
  return std::nullopt;
}

uint32_t IndexImage::SlotStart(int key) const {
  return Entry(key) - kOffsetBias;
}

uint32_t IndexImage::SlotEnd(int key) const {
  if (key + 1 < values_.keys || values_.table_end_entry) return Entry(key + 1) - kOffsetBias;
  return trailer_start_;
}

void IndexImage::RequireSound() const {
  if (fault_) throw std::logic_error("slots of a damaged index read");
}

uint32_t IndexImage::ListStart(int key) const {
  RequireSound();
  return SlotStart(key) + (values_.first_entry_field ? kItemBytes : 0);
}

int IndexImage::ItemCount(int key) const {
  RequireSound();
  return static_cast<int>((SlotEnd(key) - ListStart(key)) / kItemBytes);
}

uint32_t IndexImage::Item(int key, int i) const {
  return Little24(bytes_, ItemPosition(key, i));
}

uint32_t IndexImage::FirstEntry(int key) const {
  RequireSound();
  return Little24(bytes_, SlotStart(key));
}

}  // namespace dix::lookix
