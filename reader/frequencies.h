// The frequency file of a dictionary (index_format/frequency_layout.h), in
// memory: how common the headword of each entry line is. Read and checked
// once; never changed afterwards, so any thread may ask it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/file_system.h"
#include "index_format/frequency_layout.h"
#include "reader/reader.h"

namespace dix::reader {

class Frequencies {
 public:
  /// Reads `file` (called `name` in messages) whole and checks its header,
  /// its checksums and its directory, and that it was made for a
  /// dictionary of `dictionary_size` bytes. DIX_EDAMAGED with the reason
  /// for a file that is damaged or of another dictionary, DIX_EIO or
  /// DIX_ENOMEM.
  static Status Load(ReadableFile& file, const std::string& name, uint32_t dictionary_size,
                     std::unique_ptr<Frequencies>& out);

  /// What Of says of a line whose record names another headword, and of
  /// one whose bucket's records are out of order (a damaged file).
  static constexpr int kMismatch = -1;
  static constexpr int kDamaged = -2;
  /// The frequency class (1-255) of the entry line that starts at `offset`
  /// and has `headword`; 0 when the file knows no frequency for it; else
  /// kMismatch or kDamaged: the file is not to be used.
  int Of(uint32_t offset, std::string_view headword) const;
  /// Why the file is refused after Of gave `code` for the line at `offset`.
  std::string Refusal(int code, uint32_t offset, const std::string& dictionary_name) const;

  /// Why the file does not fit `dictionary` (its whole text, called
  /// `dictionary_name`): its checksum differs, or a record names an
  /// offset that starts no entry line or a line of another headword.
  /// Empty when it fits.
  std::string Misfit(std::string_view dictionary, const std::string& dictionary_name) const;

  const FrequencyHeader& header() const { return header_; }
  const std::string& name() const { return name_; }
  /// The records, for a check of each: the offset and class of record i.
  uint32_t OffsetOf(uint32_t i) const;
  uint8_t CheckOf(uint32_t i) const { return Record(i)[3]; }
  uint8_t ClassOf(uint32_t i) const { return Record(i)[2]; }

 private:
  const uint8_t* Record(uint32_t i) const {
    return bytes_.get() + records_at_ + size_t{i} * kFrequencyRecordBytes;
  }
  uint32_t LowOf(uint32_t i) const { return Record(i)[0] | uint32_t{Record(i)[1]} << 8; }
  uint32_t DirectoryAt(uint32_t bucket) const {
    return Get32(bytes_.get() + kFrequencyHeaderBytes + size_t{bucket} * 4);
  }

  // Whether the records of `bucket` ascend, as Of's halving needs; told
  // the first time a bucket is searched, from any thread.
  bool Ascends(uint32_t bucket) const;
  static constexpr uint8_t kUnchecked = 0, kAscending = 1, kDisordered = 2;

  std::string name_;
  FrequencyHeader header_;
  std::unique_ptr<std::atomic<uint8_t>[]> bucket_state_;
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
  size_t records_at_ = 0;
};

}  // namespace dix::reader
