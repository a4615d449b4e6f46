#include <cstring>
#include <new>

#include "base/failure.h"
#include "base/memory_reserve.h"
#include "base/messages.h"
#include "base/output_file.h"
#include "builder/temporary_files.h"
#include "builder/temporary_lock.h"

namespace dix {
namespace {

// Above the sizes the heap keeps in per-size caches, so that once freed it
// serves requests of any smaller size.
constexpr size_t kCushionBytes = 1280;

// Lists gathered for one Put: room for the longest.
constexpr size_t kStageBytes = 8192;
static_assert(kStageBytes >= kScratchListBytes);

}  // namespace

TemporaryFiles::TemporaryFiles(const BuilderValues& values, FileSystem& fs, Console& console,
                               OffsetTable& table, bool verbose)
    : values_(values),
      fs_(fs),
      console_(console),
      table_(table),
      verbose_(verbose),
      progress_(msg::kSpillProgress, values.keys) {
  write_buffer_.reserve(OutputFile::kDefaultBuffer);
  files_.reserve(kMaxTemporaryFiles);
  cushion_ = TryAllocate<char>(kCushionBytes);
  if (!cushion_) MemoryReserve::OutOfMemory();
}

// Table entries from + 1 .. to, of keys with empty lists: all the entry
// before them.
void TemporaryFiles::FillEmpty(int from, int to) {
  const uint32_t at = table_[from];
  for (int i = from + 1; i <= to; ++i) table_[i] = at;
}

void TemporaryFiles::Spill(PostingStore& store) {
  cushion_.reset();
  std::string name = values_.temporary_name(count());
  console_.Print(msg::kSpillStart, name);
  if (!lock_) lock_ = LockTemporaryFiles(fs_, values_, console_);
  std::unique_ptr<WritableFile> file = fs_.Create(name);
  if (!file) Fail(Format(msg::kCantCreateTemporary, name));
  OutputFile out(std::move(file), write_buffer_);

  table_.WriteTo(out);
  table_[0] = static_cast<uint32_t>(values_.table_bytes());
  // Each key's progress line comes before what its list may print (a write
  // error, the verbose line): the lines due so far go out in one piece just
  // before that, and the rest after the last key.
  int printed = 0;
  if (verbose_) {
    for (int key = 0; key < values_.keys; ++key) {
      std::span<const uint8_t> list = store.List(key);
      progress_.Print(console_, printed, key + 1);
      printed = key + 1;
      if (!list.empty()) out.Put(list.data(), list.size());
      table_[key + 1] = table_[key] + static_cast<uint32_t>(list.size());
      console_.Print(msg::kSpillVerbose, key, static_cast<int>(list.size()));
      if (!list.empty()) store.Release(key);
    }
  } else {
    // Only the keys with a list; a write can fail only once the buffer is
    // full, so the lines wait until a list would fill it. Lists that do not
    // are gathered here and handed over together: the file gets its writes
    // at the same bytes as with one Put per list.
    uint8_t stage[kStageBytes];
    size_t staged = 0;
    int filled = 0;  // table entries 0 .. filled hold their values
    for (int key = store.NextList(0); key < values_.keys; key = store.NextList(key + 1)) {
      std::span<const uint8_t> list = store.List(key);
      FillEmpty(filled, key);
      if (out.WouldWrite(staged + list.size())) {
        out.Put(stage, staged);  // fills nothing: it did not with this list
        staged = 0;
        progress_.Print(console_, printed, key + 1);
        printed = key + 1;
        out.Put(list.data(), list.size());
      } else {
        if (staged + list.size() > sizeof stage) {
          out.Put(stage, staged);
          staged = 0;
        }
        std::memcpy(stage + staged, list.data(), list.size());
        staged += list.size();
      }
      table_[key + 1] = table_[key] + static_cast<uint32_t>(list.size());
      filled = key + 1;
      store.Release(key);
    }
    out.Put(stage, staged);
    FillEmpty(filled, values_.keys);
  }
  progress_.Print(console_, printed, values_.keys);
  const uint64_t size = out.position();
  out.SeekTo(0);
  table_.WriteTo(out);
  out.Close(false);
  cushion_ = TryAllocate<char>(kCushionBytes);

  std::unique_ptr<ReadableFile> stream = fs_.OpenForReading(name);
  if (!stream) Fail(Format(msg::kCantReopenTemporary, name));
  files_.push_back({std::move(name), std::move(stream), size});
  if (count() == kMaxTemporaryFiles) Fail(values_.too_many_message);
}

void TemporaryFiles::RemoveAll() {
  for (File& file : files_) {
    file.stream.reset();
    fs_.Remove(file.name);
  }
  files_.clear();
  lock_.reset();
}

}  // namespace dix
