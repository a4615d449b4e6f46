// Inside the dixread library: a reader is the dictionary and its indexes,
// opened once and never changed afterwards; a cursor is what one lookup
// works with. The C API in dixread.cc is a thin layer over these.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "index_format/layout.h"
#include "reader/headword_table.h"
#include "reader/index_structure.h"
#include "reader/posting_table.h"

namespace dix::reader {

/// A result code of dixread.h and the message that goes with it.
struct Status {
  int code = 0;
  std::string message;
};

/// One final index, its structure checked, its table in memory.
class IndexFile {
 public:
  IndexFile(const IndexLayout& values, std::unique_ptr<ReadableFile> owned, ReadableFile& file,
            std::string name, uint64_t size, std::vector<uint8_t> table);

  const IndexLayout& values() const { return values_; }
  ReadableFile& file() const { return file_; }
  const std::string& name() const { return name_; }
  uint64_t size() const { return size_; }

  /// Where the slot of `key` lies in the file.
  SlotBounds Slot(int key) const;
  uint32_t SlotStart(int key) const { return Slot(key).start; }
  uint32_t SlotEnd(int key) const { return Slot(key).end; }
  /// Where its items start (after a first-entry value), and how many.
  uint32_t ListStart(int key) const { return Slot(key).list_start; }
  int ItemCount(int key) const { return Slot(key).items(); }
  /// The offset table as the open read it.
  const std::vector<uint8_t>& table() const { return table_; }

 private:
  const IndexLayout& values_;
  std::unique_ptr<ReadableFile> owned_;
  ReadableFile& file_;
  std::string name_;
  uint64_t size_;
  std::vector<uint8_t> table_;
};

/// A file opened for a reader and the name its messages give it.
struct NamedFile {
  std::unique_ptr<ReadableFile> file;
  std::string name;
};

class CompoundTable;
class Frequencies;
class StopSenseTable;

class Reader {
 public:
  Reader();
  ~Reader();
  /// Opens what the paths name through `fs`; a null path opens nothing.
  static Status Open(FileSystem& fs, const char* dictionary, const char* forward,
                     const char* reverse, std::unique_ptr<Reader>& reader);
  /// The same on open descriptors (-1: none), which stay the caller's.
  static Status OpenDescriptors(int dictionary, int forward, int reverse,
                                std::unique_ptr<Reader>& reader);
  /// The same on files opened already (no index: none opened), which become
  /// the reader's.
  static Status OpenFiles(NamedFile dictionary, std::optional<NamedFile> forward,
                          std::optional<NamedFile> reverse, std::unique_ptr<Reader>& reader);

  ReadableFile& dictionary() const { return *dictionary_; }
  /// The dictionary's bytes, for a reader that holds them in memory (empty
  /// otherwise): lookups take their bytes from here, not by reads.
  std::string_view resident() const { return resident_; }
  /// The keywords' reads in memory, for such a reader (null otherwise):
  /// English lookups with its word limit take their lines from it.
  const PostingTable* postings() const { return postings_ready_.load(std::memory_order_acquire); }
  /// Makes this a reader that holds `dictionary`, the bytes of its
  /// dictionary file. REQUIRES: before any cursor; `dictionary` is what
  /// the file holds and stays until the reader closes.
  void HoldInMemory(std::string_view dictionary) { resident_ = dictionary; }
  /// Reads each of its files whole, once, through the file it reads now,
  /// checks the bytes as the open checks files (and the forward index's
  /// lists against the dictionary's keywords), and from then on takes
  /// every read from them: the dictionary held as by HoldInMemory, the
  /// indexes as files in memory, the keyword table of `word_limit` made
  /// (MakePostings). A file whose size or offset table is not the one the
  /// open found is a read error (DIX_EIO). On any failure, or a bad_alloc,
  /// the reader is as before. REQUIRES: no cursor of this reader exists.
  Status HoldFiles(int word_limit);
  /// Makes the table of the held dictionary's keywords found with
  /// `word_limit`, in place of the one before; none without a forward
  /// index. Lookups may run meanwhile while the reader has no table: they
  /// read the index until it is there. REQUIRES: it holds its dictionary;
  /// no other call of this meanwhile, nor a lookup when a table is
  /// replaced.
  void MakePostings(int word_limit);
  /// The compounds of the held dictionary's lines, counted as lookups rank
  /// them and kept: made by the first call (a pass over the dictionary),
  /// kept until the reader closes; any thread may call this. Null for a
  /// reader that reads its file, and when memory ran out making it.
  const CompoundTable* compounds() const;
  const std::string& dictionary_name() const { return dictionary_name_; }
  uint32_t dictionary_size() const { return dictionary_size_; }
  /// Where the reverse builder's third read starts: its first two are the
  /// dictionary's header and never entries.
  uint32_t header_end() const { return header_end_; }
  const IndexFile* forward() const { return forward_ ? &*forward_ : nullptr; }
  const IndexFile* reverse() const { return reverse_ ? &*reverse_ : nullptr; }
  const IndexFile* index(bool reverse) const { return reverse ? this->reverse() : forward(); }

  /// Whether the lines that begin with a character may be taken from its
  /// first-entry range: the dictionary was not found out of headword order,
  /// neither at open (first-entry values that fall with the slot number)
  /// nor by a lookup since (a line of another character inside a range, or
  /// headwords that fall inside it). Once false, false for good.
  /// See FindHeadwordOrder for what the open looks at.
  bool ordered() const { return ordered_.load(std::memory_order_relaxed); }
  void MarkUnordered() const { ordered_.store(false, std::memory_order_relaxed); }
  /// The same, when a read of the whole dictionary found it out of order.
  void MarkOutOfOrder() const {
    MarkUnordered();
    out_of_order_.store(true, std::memory_order_release);
  }
  /// The table of the dictionary's headwords, made by the first call (it
  /// reads the whole dictionary) and kept until the reader closes; any
  /// thread may call this.
  Status Headwords(const HeadwordTable*& table) const;
  /// The table of the reads that may hold a sense of stop words alone,
  /// once a lookup has made one: null before. Any thread may call this.
  const StopSenseTable* stop_senses() const {
    return stop_senses_ready_.load(std::memory_order_acquire);
  }
  /// Keeps `table`, made by a lookup from this reader's dictionary, unless
  /// another lookup kept one first; returns the one kept.
  const StopSenseTable* KeepStopSenses(std::unique_ptr<StopSenseTable> table) const;
  /// Whether the dictionary itself is out of headword order, as far as is
  /// known: true only once Headwords has read it and found it so (ranges
  /// that cannot be trusted may also come from a damaged index or from
  /// lines that are no entries).
  bool found_out_of_order() const { return out_of_order_.load(std::memory_order_acquire); }

  /// Reads and checks the frequency file `file` (see frequencies.h) and,
  /// when it is sound and of this dictionary's size, ranks with it from
  /// now on. On failure the reader ranks as without one and the reason
  /// stays as frequencies_warning(). REQUIRES: no cursor of this reader
  /// is in use.
  Status AttachFrequencies(std::unique_ptr<ReadableFile> owned, ReadableFile& file,
                           const std::string& name);
  /// The frequency file the rankings use: none when none was attached or
  /// it was refused since.
  const Frequencies* frequencies() const {
    return frequencies_refused_.load(std::memory_order_acquire) ? nullptr : frequencies_.get();
  }
  /// frequencies(), after a check of the file against `dictionary`, the
  /// whole dictionary's text (a table made from it has it at hand): a file
  /// that does not fit is refused.
  const Frequencies* CheckedFrequencies(std::string_view dictionary) const;
  /// Stops using the frequency file for good, for `why` (the first reason
  /// given is kept); any thread may call this, as a lookup that finds a
  /// record that does not fit its line does.
  void RefuseFrequencies(const std::string& why) const;
  /// Why a frequency file is not used: null when none was refused. The
  /// text does not change once set, until the next attach.
  const char* frequencies_warning() const;

 private:
  struct Opened {
    std::unique_ptr<ReadableFile> owned;
    ReadableFile* file = nullptr;
    std::string name;
  };
  Status Init(Opened dictionary, std::optional<Opened> forward, std::optional<Opened> reverse);
  Status OpenIndex(const IndexLayout& values, Opened opened, std::optional<IndexFile>& index);

  std::unique_ptr<ReadableFile> owned_dictionary_;
  ReadableFile* dictionary_ = nullptr;
  std::string dictionary_name_;
  uint32_t dictionary_size_ = 0;
  uint32_t header_end_ = 0;
  std::optional<IndexFile> forward_;
  std::optional<IndexFile> reverse_;
  std::string_view resident_;
  std::shared_ptr<const std::string> held_;  // what resident_ views, when HoldFiles read it
  std::unique_ptr<const PostingTable> postings_;
  std::atomic<const PostingTable*> postings_ready_{nullptr};
  mutable std::atomic<bool> ordered_{true};
  mutable std::mutex headwords_mutex_;
  mutable std::unique_ptr<HeadwordTable> headwords_;
  mutable std::atomic<const HeadwordTable*> headwords_ready_{nullptr};
  mutable std::atomic<bool> out_of_order_{false};
  mutable std::mutex stop_senses_mutex_;
  mutable std::unique_ptr<StopSenseTable> stop_senses_;
  mutable std::atomic<const StopSenseTable*> stop_senses_ready_{nullptr};
  mutable std::mutex compounds_mutex_;
  mutable std::unique_ptr<CompoundTable> compounds_;
  mutable std::atomic<const CompoundTable*> compounds_ready_{nullptr};
  mutable std::atomic<bool> compounds_failed_{false};
  std::unique_ptr<Frequencies> frequencies_;
  mutable std::atomic<bool> frequencies_refused_{false};
  mutable std::mutex refusal_mutex_;
  mutable std::string refusal_;
};

}  // namespace dix::reader
