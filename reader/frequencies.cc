/*
 * Answers how common a dictionary line's headword is from one buffer read whole into memory. The
 * upper bits of a line's offset choose a bucket, the directory gives that bucket's span of
 * records, and halving on the low bits finds the record. Load checks sizes, checksum and directory
 * before it hands the object out, and the searches rely on those checks. Order inside a bucket is
 * tested on first use, and that remembered result is the one thing that changes after loading.
 * Misfit goes further and holds the records against the dictionary's text.
 */
#include "reader/frequencies.h"

#include <new>

#include "base/format.h"
#include "index_format/entry_lines.h"
#include "index_format/lookup_headword.h"
#include "reader/dixread.h"
#include "reader/file_reads.h"
#include "reader/reader_messages.h"

namespace dix::reader {

Status Frequencies::Load(ReadableFile& file, const std::string& name, uint32_t dictionary_size,
                         std::unique_ptr<Frequencies>& out) {
  const FileInfo info = file.Info();
  if (info.kind != FileKind::kRegular) return {DIX_EOPEN, Format(msg::kNotRegular, name)};
  auto damaged = [&](std::string_view why) {
    return Status{DIX_EDAMAGED, Format(msg::kFrequenciesDamaged, name, std::string(why))};
  };
  // The largest file a dictionary can have: a record for every line.
  const uint64_t largest = kFrequencyHeaderBytes +
                           4ull * (FrequencyBuckets(kLargestDictionary) + 1) +
                           uint64_t{kFrequencyRecordBytes} * (kLargestDictionary / 2 + 1);
  // Tested before the buffer is allocated, so an oversized file is refused without reserving
  // memory for it.
  if (info.size > largest) return damaged("larger than any frequency file");
  auto f = std::unique_ptr<Frequencies>(new (std::nothrow) Frequencies);
  if (!f) return {DIX_ENOMEM, msg::kNoMemory};
  f->name_ = name;
  try {
    f->size_ = static_cast<size_t>(info.size);
    // Not zeroed first: every byte is read into it.
    f->bytes_ = std::make_unique_for_overwrite<uint8_t[]>(f->size_);
  } catch (const std::bad_alloc&) {
    return {DIX_ENOMEM, msg::kNoMemory};
  }
  if (!ReadFully(file, 0, f->bytes_.get(), f->size_)) {
    return {DIX_EIO, Format(msg::kReadFailed, name)};
  }
  const std::string_view bytes(reinterpret_cast<const char*>(f->bytes_.get()), f->size_);
  FrequencyHeader& h = f->header_;
  if (std::string_view why = GetFrequencyHeader(bytes, h); !why.empty()) return damaged(why);
  if (h.buckets != FrequencyBuckets(h.dictionary_size)) return damaged("bucket count wrong");
  // The directory has one entry more than there are buckets, so bucket b ends where b + 1 begins,
  // the last one included.
  f->records_at_ = kFrequencyHeaderBytes + 4 * (size_t{h.buckets} + 1);
  if (bytes.size() != f->records_at_ + size_t{kFrequencyRecordBytes} * h.records) {
    return damaged(Format("%ld bytes, not the %ld its %ld records take", long(bytes.size()),
                          long(f->records_at_ + size_t{kFrequencyRecordBytes} * h.records),
                          long(h.records)));
  }
  if (Checksum(bytes.substr(kFrequencyHeaderBytes)) != h.body_checksum) {
    return damaged("its checksum does not match its records");
  }
  // The directory ascends to the record count; each bucket's records ascend.
  if (f->DirectoryAt(0) != 0 || f->DirectoryAt(h.buckets) != h.records) {
    return damaged("its directory does not span its records");
  }
  // Equal neighbours are allowed: they are an empty bucket.
  for (uint32_t b = 0; b < h.buckets; ++b) {
    const uint32_t from = f->DirectoryAt(b), to = f->DirectoryAt(b + 1);
    if (to < from || to > h.records)
      return damaged(Format("directory entry %ld is wrong", long(b)));
  }
  // Each bucket's order is checked when a lookup first searches it.
  f->bucket_state_ = std::make_unique<std::atomic<uint8_t>[]>(h.buckets);
  // OffsetOf works from here on, as the directory is known to ascend. In an ordered bucket the
  // last record has the greatest offset, so this one test bounds the others.
  if (h.records > 0 && f->OffsetOf(h.records - 1) >= h.dictionary_size) {
    return damaged("a record past the end of the dictionary");
  }
  // Made for another dictionary: its lines are not where this one's are.
  if (h.dictionary_size != dictionary_size) {
    return {DIX_EDAMAGED,
            Format(msg::kFrequenciesOther, name, long(h.dictionary_size), long(dictionary_size))};
  }
  // Set only on success: a failed load leaves the caller's pointer as it was.
  out = std::move(f);
  return {};
}

// Needs i below the record count. With directory 0, 2, 2, 5 and i = 2, the halving passes the
// empty bucket 1 and ends at bucket 2; a low part of 5 then gives 2 << 16 | 5 = 131077.
uint32_t Frequencies::OffsetOf(uint32_t i) const {
  // Bucket b's records hold offsets in [b << 16, (b + 1) << 16): find b.
  uint32_t lo = 0, hi = header_.buckets;  // DirectoryAt(lo) <= i < DirectoryAt(hi)
  while (hi - lo > 1) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (DirectoryAt(mid) <= i) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo << kFrequencyBucketShift | LowOf(i);
}

bool Frequencies::Ascends(uint32_t bucket) const {
  std::atomic<uint8_t>& state = bucket_state_[bucket];
  // Relaxed order is enough: threads that race here read the same unchanging bytes and store the
  // same answer, and the state guards no other data.
  const uint8_t known = state.load(std::memory_order_relaxed);
  if (known != kUnchecked) return known == kAscending;
  const uint32_t from = DirectoryAt(bucket), to = DirectoryAt(bucket + 1);
  const uint8_t* r = Record(from);
  bool ascends = true;
  uint32_t previous = 0;
  for (uint32_t i = from; i < to && ascends; ++i, r += kFrequencyRecordBytes) {
    const uint32_t low = r[0] | uint32_t{r[1]} << 8;
    // The first record has no predecessor, and its low part may be 0. After it a repeated low part
    // counts as disorder too, so an offset has at most one record.
    ascends = i == from || low > previous;
    previous = low;
  }
  state.store(ascends ? kAscending : kDisordered, std::memory_order_relaxed);
  return ascends;
}

std::string Frequencies::Refusal(int code, uint32_t offset,
                                 const std::string& dictionary_name) const {
  if (code == kDamaged) {
    // The bucket is worked out from the offset, so any offset inside the bucket will do; Misfit
    // passes its first.
    return Format(msg::kFrequenciesDamaged, name_,
                  Format("the records of bucket %ld are out of order",
                         static_cast<long>(offset >> kFrequencyBucketShift)));
  }
  return Format(msg::kFrequenciesMisfit, name_, dictionary_name, static_cast<long>(offset));
}

int Frequencies::Of(uint32_t offset, std::string_view headword) const {
  const uint32_t bucket = offset >> kFrequencyBucketShift;
  // Keeps the directory reads below in bounds; an offset beyond the last bucket has no record.
  if (bucket >= header_.buckets) return 0;
  if (!Ascends(bucket)) return kDamaged;
  uint32_t lo = DirectoryAt(bucket), hi = DirectoryAt(bucket + 1);
  const uint32_t low = offset & ((1u << kFrequencyBucketShift) - 1);
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const uint32_t at = LowOf(mid);
    // The check is a single byte, so a different headword that happens to share it still gets the
    // class.
    if (at == low) return CheckOf(mid) == HeadwordCheck(headword) ? ClassOf(mid) : kMismatch;
    if (at < low) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return 0;
}

std::string Frequencies::Misfit(std::string_view dictionary,
                                const std::string& dictionary_name) const {
  if (dictionary.size() != header_.dictionary_size) {
    return Format(msg::kFrequenciesOther, name_, long(header_.dictionary_size),
                  long(dictionary.size()));
  }
  if (Checksum(dictionary) != header_.dictionary_checksum) {
    return Format(msg::kFrequenciesChecksum, name_, dictionary_name);
  }
  // Must come before the record loop: ascending buckets, with the last offset bounded by Load and
  // the size compared above, keep each offset inside the dictionary, so the loop can index the
  // text directly.
  for (uint32_t b = 0; b < header_.buckets; ++b) {
    if (!Ascends(b)) return Refusal(kDamaged, b << kFrequencyBucketShift, dictionary_name);
  }
  for (uint32_t i = 0; i < header_.records; ++i) {
    const uint32_t at = OffsetOf(i);
    const std::string_view line = dictionary.substr(at);
    if ((at > 0 && dictionary[at - 1] != '\n') || !IsForwardEntry(static_cast<uint8_t>(line[0]))) {
      return Format(msg::kFrequenciesNotLine, name_, dictionary_name, long(i), long(at));
    }
    if (CheckOf(i) != HeadwordCheck(LookupHeadword(line))) {
      return Format(msg::kFrequenciesMisfit, name_, dictionary_name, long(at));
    }
  }
  return {};
}

}  // namespace dix::reader
