/*
 * Opens a dictionary with one or two indexes, checks them, and keeps the tables that lookups
 * share. The three ways to open differ only in how they get their files; all end in Init, which
 * sets up the dictionary before the indexes. Headwords and compounds are built when first asked
 * for, under a mutex, and published through an atomic pointer that later calls read without the
 * lock. Frequencies are loaded when attached, but may still be refused later, when they are
 * compared with the dictionary's bytes.
 */
#include "reader/reader.h"

#include <algorithm>
#include <new>

#include "base/format.h"
#include "base/input_file.h"
#include "index_format/entry_lines.h"
#include "reader/compound_table.h"
#include "reader/dictionary_warnings.h"
#include "reader/dixread.h"
#include "reader/file_reads.h"
#include "reader/frequencies.h"
#include "reader/headword_order.h"
#include "reader/index_structure.h"
#include "reader/reader_messages.h"
#include "reader/stop_sense_table.h"

namespace dix::reader {
namespace {

// Why the open file `name` is refused as an input of at most `limit` bytes.
Status CheckOpened(ReadableFile& file, const std::string& name, uint64_t limit, FileInfo& info) {
  const InputFault fault = CheckInput(file, limit, info);
  if (fault == InputFault::kNone) return {};
  // Only a file that is too large has a code of its own; every other fault counts as a failure to
  // open.
  return {fault == InputFault::kTooLarge ? DIX_ETOOLARGE : DIX_EOPEN,
          Format(InputFaultText(fault), name)};
}

}  // namespace

IndexFile::IndexFile(const IndexLayout& values, std::unique_ptr<ReadableFile> owned,
                     ReadableFile& file, std::string name, uint64_t size,
                     std::vector<uint8_t> table)
    : values_(values),
      owned_(std::move(owned)),
      file_(file),
      name_(std::move(name)),
      size_(size),
      table_(std::move(table)) {}

// Works from the table held in memory and the size taken at opening, without reading the file.
SlotBounds IndexFile::Slot(int key) const {
  return SlotOf(values_, table_.data(), size_, key);
}

Reader::Reader() = default;
Reader::~Reader() = default;

// Must not run beside lookups: it replaces frequencies_ and refusal_ without taking
// refusal_mutex_. The old set goes first, so a failed load leaves no frequencies at all, only the
// refusal's message.
Status Reader::AttachFrequencies(std::unique_ptr<ReadableFile> owned, ReadableFile& file,
                                 const std::string& name) {
  frequencies_.reset();
  frequencies_refused_.store(false, std::memory_order_release);
  refusal_.clear();
  std::unique_ptr<Frequencies> loaded;
  Status s = Frequencies::Load(file, name, dictionary_size_, loaded);
  owned.reset();  // read whole: the file is no longer needed
  if (s.code != DIX_OK) {
    refusal_ = s.message;
    frequencies_refused_.store(true, std::memory_order_release);
    return s;
  }
  frequencies_ = std::move(loaded);
  return {};
}

// Null both when no frequencies are attached and when they don't fit `dictionary`; a misfit is
// also recorded as the refusal, for frequencies_warning to tell.
const Frequencies* Reader::CheckedFrequencies(std::string_view dictionary) const {
  const Frequencies* f = frequencies();
  if (f == nullptr) return nullptr;
  const std::string misfit = f->Misfit(dictionary, dictionary_name_);
  if (misfit.empty()) return f;
  RefuseFrequencies(misfit);
  return nullptr;
}

void Reader::RefuseFrequencies(const std::string& why) const {
  std::lock_guard<std::mutex> lock(refusal_mutex_);
  // The first refusal stands: a caller may already hold the c_str() of refusal_, which a second
  // assignment could leave dangling. A relaxed load is enough, as the mutex orders the threads
  // that refuse.
  if (frequencies_refused_.load(std::memory_order_relaxed)) return;
  refusal_ = why;
  frequencies_refused_.store(true, std::memory_order_release);
}

const char* Reader::frequencies_warning() const {
  // Set before the flag, and never again once it is.
  return frequencies_refused_.load(std::memory_order_acquire) ? refusal_.c_str() : nullptr;
}

Status Reader::Open(FileSystem& fs, const char* dictionary, const char* forward,
                    const char* reverse, std::unique_ptr<Reader>& reader) {
  // Made before any check, so the caller holds a Reader even when opening fails; the status alone
  // tells whether it can be used.
  reader = std::make_unique<Reader>();
  if (dictionary == nullptr) return {DIX_EMISUSE, msg::kNoDictionary};
  if (forward == nullptr && reverse == nullptr) return {DIX_EMISUSE, msg::kNoIndexNamed};
  auto open = [&](const char* path, Opened& opened) -> Status {
    opened.name = path;
    opened.owned = fs.OpenForReading(path);
    if (!opened.owned) return {DIX_EOPEN, Format(msg::kCantOpen, path)};
    // Points at the file object, not at `owned`, so it stays valid when ownership moves on to the
    // reader.
    opened.file = opened.owned.get();
    return {};
  };
  Opened d;
  if (Status s = open(dictionary, d); s.code != DIX_OK) return s;
  std::optional<Opened> f, r;
  // A null path leaves its optional empty, which tells Init to skip that index.
  for (auto [path, slot] : {std::pair{forward, &f}, {reverse, &r}}) {
    if (path == nullptr) continue;
    slot->emplace();
    if (Status s = open(path, **slot); s.code != DIX_OK) return s;
  }
  return reader->Init(std::move(d), std::move(f), std::move(r));
}

Status Reader::OpenDescriptors(int dictionary, int forward, int reverse,
                               std::unique_ptr<Reader>& reader) {
  reader = std::make_unique<Reader>();
  if (dictionary < 0) return {DIX_EMISUSE, msg::kNoDictionary};
  if (forward < 0 && reverse < 0) return {DIX_EMISUSE, msg::kNoIndexNamed};
  auto borrow = [](int fd, const char* name) {
    Opened opened;
    opened.owned = BorrowDescriptor(fd);
    opened.file = opened.owned.get();
    // A descriptor comes without a path, so messages call it by a fixed name for its role.
    opened.name = name;
    return opened;
  };
  std::optional<Opened> f, r;
  if (forward >= 0) f = borrow(forward, msg::kDescriptorForward);
  if (reverse >= 0) r = borrow(reverse, msg::kDescriptorReverse);
  return reader->Init(borrow(dictionary, msg::kDescriptorDictionary), std::move(f), std::move(r));
}

Status Reader::OpenFiles(NamedFile dictionary, std::optional<NamedFile> forward,
                         std::optional<NamedFile> reverse, std::unique_ptr<Reader>& reader) {
  reader = std::make_unique<Reader>();
  if (!dictionary.file) return {DIX_EMISUSE, msg::kNoDictionary};
  if (!forward && !reverse) return {DIX_EMISUSE, msg::kNoIndexNamed};
  auto take = [](NamedFile& named) {
    Opened opened;
    opened.owned = std::move(named.file);
    opened.file = opened.owned.get();
    opened.name = std::move(named.name);
    return opened;
  };
  std::optional<Opened> f, r;
  if (forward) f = take(*forward);
  if (reverse) r = take(*reverse);
  return reader->Init(take(dictionary), std::move(f), std::move(r));
}

Status Reader::Init(Opened dictionary, std::optional<Opened> forward,
                    std::optional<Opened> reverse) {
  dictionary_name_ = dictionary.name;
  FileInfo info;
  if (Status s = CheckOpened(*dictionary.file, dictionary.name, kLargestDictionary, info); s.code)
    return s;
  // The cast relies on CheckOpened having held the size to kLargestDictionary, which must fit in
  // 32 bits.
  dictionary_size_ = static_cast<uint32_t>(info.size);
  owned_dictionary_ = std::move(dictionary.owned);
  dictionary_ = dictionary.file;
  {
    const auto piece = static_cast<uint32_t>(kReverseLayout.read_bytes());
    // No header read takes more than `piece` bytes, so this much covers them all.
    std::string head(std::min(dictionary_size_, kHeaderReads * piece), '\0');
    if (!ReadFully(*dictionary_, 0, head.data(), head.size())) {
      return {DIX_EIO, Format(msg::kReadFailed, dictionary_name_)};
    }
    // Each read ends after a line feed or after `piece` bytes, whichever comes first, so
    // header_end_ may fall inside a line. A first line ten bytes longer than `piece` uses up two
    // reads: one of `piece` bytes, one of ten.
    for (int read = 0; read < kHeaderReads && header_end_ < head.size(); ++read) {
      const size_t lf = head.find('\n', header_end_);
      const size_t end =
          std::min<size_t>(lf == std::string::npos ? head.size() : lf + 1, header_end_ + piece);
      header_end_ = static_cast<uint32_t>(end);
    }
  }
  if (forward) {
    if (Status s = OpenIndex(kForwardLayout, std::move(*forward), forward_); s.code) return s;
  }
  if (reverse) {
    if (Status s = OpenIndex(kReverseLayout, std::move(*reverse), reverse_); s.code) return s;
    bool ordered = true;
    // The check is given the reader itself, so it has to come after the dictionary, header_end_
    // and reverse_ are in place.
    if (Status s = FindHeadwordOrder(*this, ordered); s.code) return s;
    if (!ordered) MarkUnordered();
  }
  return {};
}

Status Reader::Headwords(const HeadwordTable*& table) const {
  // Pairs with the release store below: a table seen here is fully built, and the lock is not
  // needed.
  table = headwords_ready_.load(std::memory_order_acquire);
  if (table != nullptr) return {};
  std::lock_guard<std::mutex> lock(headwords_mutex_);
  if (!headwords_) {
    std::string bytes(dictionary_size_, '\0');
    // A failed read leaves headwords_ empty, so the next call tries again.
    if (!ReadFully(*dictionary_, 0, bytes.data(), bytes.size())) {
      return {DIX_EIO, Format(msg::kReadFailed, dictionary_name_)};
    }
    headwords_ = HeadwordTable::Build(bytes, header_end_);
    // Stored before the table is published, so whoever sees the table through headwords_ready_
    // also sees this answer.
    out_of_order_.store(FirstOutOfOrder(bytes).has_value(), std::memory_order_release);
    headwords_ready_.store(headwords_.get(), std::memory_order_release);
  }
  table = headwords_.get();
  return {};
}

const CompoundTable* Reader::compounds() const {
  if (const CompoundTable* table = compounds_ready_.load(std::memory_order_acquire)) return table;
  // Without it a lookup counts them itself: slower, never another answer.
  // Memory that ran out once is not asked for by every lookup after.
  if (resident_.empty() || compounds_failed_.load(std::memory_order_relaxed)) return nullptr;
  std::lock_guard<std::mutex> lock(compounds_mutex_);
  if (!compounds_) {
    // Asked again under the lock: another thread may have run out of memory while this one waited.
    if (compounds_failed_.load(std::memory_order_relaxed)) return nullptr;
    try {
      compounds_ = std::make_unique<CompoundTable>(resident_);
    } catch (const std::bad_alloc&) {
      compounds_failed_.store(true, std::memory_order_relaxed);
      return nullptr;
    }
    compounds_ready_.store(compounds_.get(), std::memory_order_release);
  }
  return compounds_.get();
}

// No lookup may still be using the old table: clearing the pointer does not wait for one that has
// already loaded it. resident_ must hold the dictionary by now, since the new table is made from
// it.
void Reader::MakePostings(int word_limit) {
  postings_ready_.store(nullptr, std::memory_order_release);
  postings_.reset();
  if (!forward_) return;
  postings_ = std::make_unique<const PostingTable>(resident_, word_limit);
  postings_ready_.store(postings_.get(), std::memory_order_release);
}

// The caller builds its table before the lock is taken, so two threads may each bring one. The
// first is kept and the other is freed, so a caller must go on with the pointer returned, not with
// its own.
const StopSenseTable* Reader::KeepStopSenses(std::unique_ptr<StopSenseTable> table) const {
  std::lock_guard<std::mutex> lock(stop_senses_mutex_);
  if (!stop_senses_) {
    stop_senses_ = std::move(table);
    stop_senses_ready_.store(stop_senses_.get(), std::memory_order_release);
  }
  return stop_senses_.get();
}

Status Reader::OpenIndex(const IndexLayout& values, Opened opened,
                         std::optional<IndexFile>& index) {
  const std::string& name = opened.name;
  // A size above the largest is no refusal here: the structure check names it.
  FileInfo info;
  if (Status s = CheckOpened(*opened.file, name, kAnySize, info); s.code) return s;
  const uint64_t largest = LargestIndex(values);
  const bool oversize = info.size > largest;
  // Bounds what is read and kept of an oversize file; the tail below then ends at the largest
  // size, not at the file's end. `oversize` carries the fact on to the check.
  const uint64_t size = std::min(info.size, largest);
  // A file shorter than the table gives a shorter vector, so CheckStructure must go by `size`
  // before it looks into the table.
  std::vector<uint8_t> table(
      static_cast<size_t>(std::min<uint64_t>(size, static_cast<uint64_t>(values.table_bytes()))));
  const size_t notice = values.trailer_notice().size();
  std::string tail(static_cast<size_t>(std::min<uint64_t>(size, notice)), '\0');
  if (!ReadFully(*opened.file, 0, table.data(), table.size()) ||
      !ReadFully(*opened.file, size - tail.size(), tail.data(), tail.size())) {
    return {DIX_EIO, Format(msg::kReadFailed, name)};
  }
  Structure structure = CheckStructure(values, table.data(), size, tail, oversize);
  // Asked before the fault, so that an index of the other kind is reported as such and not as
  // damaged.
  if (structure.other_kind) {
    const IndexLayout& other = OtherLayout(values);
    return {DIX_EKIND, Format(msg::kWrongKind, name, KindName(other), KindName(values))};
  }
  if (structure.fault) return {DIX_EDAMAGED, Format(msg::kDamaged, name, *structure.fault)};
  // Reached only when every check has passed; after an error `index` stays as it was.
  index.emplace(values, std::move(opened.owned), *opened.file, name, size, std::move(table));
  return {};
}

}  // namespace dix::reader
