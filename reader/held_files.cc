// A reader taking its files into memory: each read whole once, checked as
// the open checks files, then every lookup served from the bytes.
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/input_file.h"
#include "base/memory_file.h"
#include "index_format/keywords.h"
#include "reader/cursor.h"
#include "reader/dixread.h"
#include "reader/file_reads.h"
#include "reader/posting_table.h"
#include "reader/reader.h"
#include "reader/reader_messages.h"

namespace dix::reader {
namespace {

// The `size` bytes of `file`, which must still be that long, into `bytes`.
Status ReadWhole(ReadableFile& file, const std::string& name, uint64_t size,
                 std::shared_ptr<const std::string>& bytes) {
  FileInfo info;
  if (CheckInput(file, kAnySize, info) != InputFault::kNone || info.size != size) {
    return {DIX_EIO, Format(msg::kChangedSinceOpen, name)};
  }
  auto read = std::make_shared<std::string>(size, '\0');
  if (!ReadFully(file, 0, read->data(), read->size())) {
    return {DIX_EIO, Format(msg::kReadFailed, name)};
  }
  bytes = std::move(read);
  return {};
}

// Whether the forward index of `held` lists, under each keyword's key,
// every read of the dictionary that holds it, each item checked as a
// lookup checks it: then a lookup that takes its lines from the keyword
// table finds what one through the index finds.
Status CheckListed(const Reader& held, const PostingTable& table) {
  const IndexFile& index = *held.forward();
  Cursor cursor(held);
  std::vector<std::vector<uint32_t>> lists(kWordKeys);
  for (int key = 0; key < kWordKeys; ++key) {
    std::vector<uint32_t>& list = lists[key];
    int code = cursor.slots().ReadList(index, key, list);
    for (size_t i = 0; code == DIX_OK && i < list.size(); ++i) {
      uint32_t line;
      code = cursor.slots().CheckItem(index, key, list, list[i], line);
    }
    if (code != DIX_OK) return {code, cursor.message()};
  }
  Status status;
  table.ForEachWord([&](std::string_view word, PostingTable::List postings) {
    if (status.code != DIX_OK) return;
    const int key = WordHash(word, kWordKeys);
    const std::vector<uint32_t>& list = lists[key];
    for (const PostingTable::Posting& p : postings) {
      if (std::binary_search(list.begin(), list.end(), p.offset)) continue;
      const std::string fault =
          Format(msg::kFaultUnlisted, key, static_cast<long>(p.offset), std::string(word));
      status = {DIX_EDAMAGED,
                Format(msg::kOtherDictionary, index.name(), held.dictionary_name(), fault)};
      return;
    }
  });
  return status;
}

}  // namespace

Status Reader::HoldFiles(int word_limit) {
  if (!resident_.empty()) return {DIX_EMISUSE, msg::kHeldAlready};
  if (word_limit < 1 || word_limit > kLargestWordLimit) {
    return {DIX_EMISUSE, Format(msg::kBadWordLimit, word_limit)};
  }
  std::shared_ptr<const std::string> dictionary;
  if (Status s = ReadWhole(*dictionary_, dictionary_name_, dictionary_size_, dictionary); s.code) {
    return s;
  }
  std::optional<NamedFile> indexes[2];
  for (bool reverse : {false, true}) {
    const IndexFile* index = this->index(reverse);
    if (index == nullptr) continue;
    std::shared_ptr<const std::string> bytes;
    if (Status s = ReadWhole(index->file(), index->name(), index->size(), bytes); s.code) return s;
    indexes[reverse] = NamedFile{ReadableBytes(std::move(bytes)), index->name()};
  }
  // The open itself checks the bytes read; what it finds must be what it
  // found in the files.
  std::unique_ptr<Reader> held;
  if (Status s = OpenFiles({ReadableBytes(dictionary), dictionary_name_}, std::move(indexes[0]),
                           std::move(indexes[1]), held);
      s.code) {
    return s;
  }
  for (bool reverse : {false, true}) {
    const IndexFile* was = index(reverse);
    if (was != nullptr && was->table() != held->index(reverse)->table()) {
      return {DIX_EIO, Format(msg::kChangedSinceOpen, was->name())};
    }
  }
  if (held->header_end_ != header_end_) {
    return {DIX_EIO, Format(msg::kChangedSinceOpen, dictionary_name_)};
  }
  held->HoldInMemory(*dictionary);
  held->MakePostings(word_limit);
  if (held->postings_) {
    if (Status s = CheckListed(*held, *held->postings_); s.code) return s;
  }

  // Nothing below allocates: the reader turns at once.
  owned_dictionary_ = std::move(held->owned_dictionary_);
  dictionary_ = held->dictionary_;
  forward_.reset();
  if (held->forward_) forward_.emplace(std::move(*held->forward_));
  reverse_.reset();
  if (held->reverse_) reverse_.emplace(std::move(*held->reverse_));
  held_ = std::move(dictionary);
  resident_ = *held_;
  postings_ = std::move(held->postings_);
  postings_ready_.store(postings_.get(), std::memory_order_release);
  if (!held->ordered()) MarkUnordered();
  return {};
}

}  // namespace dix::reader
