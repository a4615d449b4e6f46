/*
 * Holds the outcome of one lookup and hands its lines out one at a time. A lookup calls Reset,
 * fills lines(), may Keep their bytes, and ends in Ready or Fail, which set the mode Next acts on.
 * Kept lines come from the arena, the others through the window; a read that fails there puts the
 * set in the failed mode, so later calls of Next repeat the code.
 */
#include "reader/result_set.h"

#include <algorithm>

#include "base/format.h"
#include "reader/reader_messages.h"

namespace dix::reader {

ResultSet::ResultSet(const Reader& reader, DictionaryWindow& window)
    : reader_(reader), window_(window) {
  results_.reserve(kMostItems);
  // Keep stays within this reserve and clear() leaves the capacity, so the arena does not move
  // under pointers Emit gave out.
  arena_.reserve(kArenaBytes);
}

void ResultSet::Reset() {
  message_.clear();
  mode_ = Mode::kNone;
  next_ = 0;
  results_.clear();
  arena_.clear();
}

// A line passed over leaves `kept` at 0, which sends Emit to the window for it.
void ResultSet::Keep(Result& result, std::string_view line) {
  // Lines are kept whole, with their line feed, while there is room.
  if (line.empty() || line.back() != '\n' || arena_.size() + line.size() > kArenaBytes) return;
  result.kept_at = static_cast<uint32_t>(arena_.size());
  result.kept = static_cast<uint32_t>(line.size());
  arena_.insert(arena_.end(), line.begin(), line.end());
}

int ResultSet::Ready() {
  next_ = 0;
  mode_ = Mode::kResults;
  return DIX_OK;
}

int ResultSet::Fail(int code, std::string message) {
  message_ = std::move(message);
  mode_ = Mode::kFailed;
  failed_code_ = code;
  return code;
}

int ResultSet::ReadFailure() {
  return Fail(DIX_EIO, Format(msg::kReadFailed, reader_.dictionary_name()));
}

int ResultSet::Emit(const Result& r, dix_line& line) {
  line.offset = r.offset;
  line.group = r.group;
  if (r.kept != 0) {
    line.length = line.available = r.kept;
    line.bytes = Kept(r).data();
    return DIX_ROW;
  }
  const uint32_t end = window_.LineEnd(r.offset);
  if (window_.read_failed()) return ReadFailure();
  line.length = end - r.offset;
  // `length` still tells the whole line's size when the bytes given are cut at DIX_LINE_BYTES.
  line.available = std::min<uint32_t>(line.length, DIX_LINE_BYTES);
  std::string_view bytes = window_.Bytes(r.offset, line.available);
  if (window_.read_failed()) return ReadFailure();
  line.bytes = bytes.data();
  return DIX_ROW;
}

int ResultSet::Next(dix_line& line) {
  switch (mode_) {
    case Mode::kNone:
      return Fail(DIX_EMISUSE, msg::kMisuse);
    case Mode::kFailed:
      return failed_code_;
    case Mode::kResults:
      break;
  }
  if (next_ == results_.size()) return DIX_DONE;
  return Emit(results_[next_++], line);
}

}  // namespace dix::reader
