// The slots of an index as a lookup reads them: each list read in one go
// and checked against the dictionary before any of it is used, and a fault
// told apart as damage or as an index of another dictionary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/dictionary_window.h"
#include "reader/reader.h"
#include "reader/result_set.h"

namespace dix::reader {

class SlotReader {
 public:
  /// A reader of slots whose faults end the lookup in `outcome`; the
  /// dictionary is looked at through `window`.
  SlotReader(const Reader& reader, DictionaryWindow& window, ResultSet& outcome);

  /// Reads `key`'s items into `list`, checked: inside the dictionary,
  /// ascending, no repeats; with a reverse index also its first-entry value
  /// into `first` and that of the next slot (the dictionary's size after the
  /// last) into `next_first`. Returns DIX_OK or DIX_EIO / DIX_EDAMAGED.
  int ReadList(const IndexFile& index, int key, std::vector<uint32_t>& list,
               uint32_t* first = nullptr, uint32_t* next_first = nullptr);
  /// Checks that `item`, found in `list` (the items of `key`), starts a
  /// read of the builder; sets `line` to the start of the line it is in
  /// (itself, unless it is a later piece of a long line).
  int CheckItem(const IndexFile& index, int key, const std::vector<uint32_t>& list, uint32_t item,
                uint32_t& line);
  /// The same for the first-entry value `first` of `key`.
  int CheckFirst(const IndexFile& index, int key, uint32_t first, uint32_t& line);
  /// The first-entry values of `key` and of the key after it (the
  /// dictionary's size after the last), checked against the dictionary.
  int ReadFirstEntries(const IndexFile& index, int key, uint32_t& first, uint32_t& next);

  /// The reads of index files made so far.
  uint64_t reads() const { return reads_; }

 private:
  int CheckFirstEntry(const IndexFile& index, int key, uint32_t first);
  // Records that `index` is damaged, as `fault` says.
  int Damaged(const IndexFile& index, const std::string& fault);
  // The same for a fault of `key`'s slot against the dictionary (an offset
  // past its end or inside a line), unless other slots do not fit it either:
  // then the index was built from another dictionary.
  int DoesNotFit(const IndexFile& index, int key, const std::string& fault);
  // Whether the first item of another slot than `key`'s (of the first few
  // that have one) is past the dictionary or no start of a builder's read.
  bool MisfitsElsewhere(const IndexFile& index, int key);
  // Whether `offset` starts a read of lines of at most `piece` bytes, and
  // where the line it is in starts.
  int ReadStart(uint32_t offset, uint32_t piece, uint32_t& line, bool& is_start);
  // Reads `n` bytes of `index` at `offset`, counted.
  bool ReadIndex(const IndexFile& index, uint32_t offset, void* buffer, size_t n);

  const Reader& reader_;
  DictionaryWindow& window_;
  ResultSet& outcome_;
  std::vector<uint8_t> slot_;  // the bytes of the slot read last
  uint64_t reads_ = 0;
};

}  // namespace dix::reader
