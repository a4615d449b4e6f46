#include "reader/headword_order.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "index_format/entry_lines.h"
#include "index_format/hanzi_slot.h"
#include "index_format/little_endian.h"
#include "index_format/lookup_headword.h"
#include "reader/dixread.h"
#include "reader/file_reads.h"
#include "reader/reader_messages.h"

namespace dix::reader {
namespace {

// The stretches of dictionary looked at, besides its end: enough to catch
// a dictionary ordered by first character alone, few enough to cost an
// open next to nothing.
constexpr int kSamples = 16;
constexpr uint32_t kSampleBytes = 4096;

bool ByteLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
  });
}

// Every slot's first-entry value, in slot order.
Status ReadFirstEntryValues(const IndexFile& index, std::vector<uint32_t>& values) {
  // Each slot starts with its value and the slots follow each other, so a
  // few large reads take them all.
  std::vector<uint8_t> chunk(64 * 1024);
  uint64_t chunk_start = 0;
  uint64_t chunk_size = 0;
  for (int slot = 0; slot < index.values().keys; ++slot) {
    const uint64_t at = index.SlotStart(slot);
    if (at + kItemBytes > index.size()) break;  // no value: lookups say so
    if (at < chunk_start || at + kItemBytes > chunk_start + chunk_size) {
      chunk_size = std::min<uint64_t>(chunk.size(), index.size() - at);
      chunk_start = at;
      if (!ReadFully(index.file(), at, chunk.data(), chunk_size)) {
        return {DIX_EIO, Format(msg::kReadFailed, index.name())};
      }
    }
    values.push_back(Get24(chunk.data() + (at - chunk_start)));
  }
  return {};
}

// Whether the whole lines inside `bytes`, read at `start`, stand where the
// first-entry `values` (rising) put them, in order within each range.
bool SampleInOrder(std::string_view bytes, uint32_t start, uint32_t header_end,
                   const std::vector<uint32_t>& values) {
  const auto piece = static_cast<size_t>(kReverseLayout.read_bytes());
  size_t at = 0;
  if (start > 0) {
    // The first bytes may be the end of a line that began before.
    at = bytes.find('\n');
    if (at == std::string_view::npos) return true;
    ++at;
  }
  int range = -1;
  std::string_view previous;
  while (at < bytes.size()) {
    const size_t lf = bytes.find('\n', at);
    if (lf == std::string_view::npos) break;
    const std::string_view line = bytes.substr(at, lf + 1 - at);
    const uint32_t offset = start + static_cast<uint32_t>(at);
    at = lf + 1;
    if (offset < header_end || line.size() > piece || line.size() < 2 ||
        !IsReverseEntry(static_cast<uint8_t>(line[0]))) {
      continue;
    }
    const int slot = SlotNumber(static_cast<uint8_t>(line[0]), static_cast<uint8_t>(line[1]));
    if (!IsSlot(slot)) continue;
    // The range that holds the line: the last slot whose value is at most
    // its offset.
    const auto past = std::upper_bound(values.begin(), values.end(), offset);
    const int holder = static_cast<int>(past - values.begin()) - 1;
    if (holder != slot) return false;
    const std::string_view headword = LookupHeadword(line);
    if (holder == range && ByteLess(headword, previous)) return false;
    range = holder;
    previous = headword;
  }
  return true;
}

}  // namespace

Status FindHeadwordOrder(const Reader& reader, bool& ordered) {
  ordered = true;
  std::vector<uint32_t> values;
  values.reserve(static_cast<size_t>(reader.reverse()->values().keys));
  if (Status s = ReadFirstEntryValues(*reader.reverse(), values); s.code != DIX_OK) return s;
  if (!std::is_sorted(values.begin(), values.end())) {
    ordered = false;
    return {};
  }
  const uint32_t size = reader.dictionary_size();
  if (size == 0) return {};
  std::vector<uint32_t> starts;
  for (int i = 1; i <= kSamples; ++i) {
    starts.push_back(static_cast<uint32_t>(uint64_t{size} * i / (kSamples + 1)));
  }
  // Lines added at the end of an ordered file are the likeliest slip.
  starts.push_back(size > kSampleBytes ? size - kSampleBytes : 0);
  std::string bytes;
  for (uint32_t start : starts) {
    bytes.resize(std::min(kSampleBytes, size - start));
    if (!ReadFully(reader.dictionary(), start, bytes.data(), bytes.size())) {
      return {DIX_EIO, Format(msg::kReadFailed, reader.dictionary_name())};
    }
    if (!SampleInOrder(bytes, start, reader.header_end(), values)) {
      ordered = false;
      return {};
    }
  }
  return {};
}

}  // namespace dix::reader
