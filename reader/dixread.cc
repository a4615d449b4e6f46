// The C API: handles over the reader and the cursor, codes for exceptions.
#include "reader/dixread.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "index_format/keywords.h"
#include "index_format/layout.h"
#include "reader/cursor.h"
#include "reader/dictionary_copy.h"
#include "reader/dictionary_warnings.h"
#include "reader/dixread_files.h"
#include "reader/file_reads.h"
#include "reader/frequencies.h"
#include "reader/keyword_set.h"
#include "reader/lookup.h"
#include "reader/pinyin.h"
#include "reader/pinyin_table.h"
#include "reader/reader.h"
#include "reader/reader_messages.h"
#include "reader/text_conversion.h"
#include "reader/tone_marks.h"

// The header's numbers for C are the library's own rules.
static_assert(DIX_LARGEST_DICTIONARY == dix::kLargestDictionary);
static_assert(DIX_DEFAULT_WORD_LIMIT == dix::kDefaultWordLimit);

namespace {

// DIX_VERSION_NUMBER's form of a "major.minor.patch" version.
constexpr long VersionNumber(std::string_view version) {
  long number = 0;
  long part = 0;
  for (char c : version) {
    if (c == '.') {
      // Each dot closes a part and shifts what came before by 1000; the return closes the last
      // part. "1.0.0" goes 1, then 1000, then 1000000.
      number = number * 1000 + part;
      part = 0;
    } else {
      part = part * 10 + (c - '0');
    }
  }
  return number * 1000 + part;
}
// Breaks the build when only one of the header's two forms of the version is changed.
static_assert(VersionNumber(DIX_VERSION) == DIX_VERSION_NUMBER);

}  // namespace

// The handle behind the C API. `reader` is null after a failed open, while `status` still holds
// the code and message, so calls test `reader` before they use it.
struct dix_reader {
  std::unique_ptr<dix::reader::Reader> reader;
  dix::reader::Status status;
  std::atomic<long> cursors{0};  // open now: the files are held before the first
};

// Counts itself in its reader's handle while it lives, which is how dix_hold_in_memory knows that
// a cursor is open. It does not own the handle, which must outlive it: even the destructor writes
// there.
struct dix_cursor {
  explicit dix_cursor(dix_reader& r) : handle(r), cursor(*r.reader) { ++handle.cursors; }
  ~dix_cursor() { --handle.cursors; }
  dix_reader& handle;
  dix::reader::Cursor cursor;
};

// `reader` is kept so that Start can tell whether a cursor belongs to the same reader. The table
// must not point into `bytes` once it is made, since MakeTable may free them when it returns.
struct dix_pinyin {
  dix_pinyin(const dix::reader::Reader& r, std::string_view bytes)
      : reader(r), table(bytes, r.header_end(), r.CheckedFrequencies(bytes)) {}
  const dix::reader::Reader& reader;
  const dix::reader::PinyinTable table;
};

struct dix_keywords {
  explicit dix_keywords(dix::reader::KeywordSet made) : set(std::move(made)) {}
  const dix::reader::KeywordSet set;
};

namespace {

using dix::reader::Status;

// A table made by `make` from the whole dictionary, read through `cursor`,
// into *out.
template <class Table, class Make>
int MakeTable(dix_cursor* cursor, Table** out, Make make) {
  // Cleared before anything can fail, so that no stale pointer is left after an error.
  if (out != nullptr) *out = nullptr;
  return Guard(cursor, [&](dix::reader::Cursor& c) {
    if (out == nullptr) return c.Fail(DIX_EMISUSE, dix::reader::msg::kMisuse);
    // A reader that holds its dictionary makes its tables from those bytes.
    if (const std::string_view resident = c.reader().resident(); !resident.empty()) {
      *out = make(c, resident);
      return DIX_OK;
    }
    dix::reader::DictionaryCopy copy;
    if (int code = copy.Read(c)) return code;
    *out = make(c, copy.bytes());
    return DIX_OK;
  });
}

// `text` into the caller's `out` (room for `size`), as the conversions
// deliver.
int Deliver(const std::string& text, char* out, size_t size, size_t* written) {
  *written = 0;
  // Checked before the first byte is copied: a text that does not fit leaves `out` untouched and
  // *written at 0.
  if (text.size() > size) return DIX_ECONVERT;
  std::memcpy(out, text.data(), text.size());
  // The NUL is neither counted nor promised: "dian4" in 5 bytes succeeds without one, in 6 it gets
  // one.
  if (text.size() < size) out[text.size()] = '\0';
  *written = text.size();
  return DIX_OK;
}

// Runs a call that has no cursor to keep a message in, so a lack of memory becomes just the code.
template <class Body>
int Plain(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return DIX_ENOMEM;
  }
}

// Runs a call made through a cursor and keeps std::bad_alloc from crossing into C: it becomes
// DIX_ENOMEM with a message on the cursor. A null cursor is refused before `body` runs, so `body`
// can take its Cursor for granted.
template <class Body>
int Guard(dix_cursor* cursor, Body body) {
  if (cursor == nullptr) return DIX_EMISUSE;
  try {
    return body(cursor->cursor);
  } catch (const std::bad_alloc&) {
    return cursor->cursor.Fail(DIX_ENOMEM, dix_errstr(DIX_ENOMEM));
  }
}

// Makes the handle first and lets `body` open the reader into it, so that a failed open still has
// somewhere to keep its message. Once made, the handle goes to the caller whatever the outcome,
// and the caller must close it.
template <class OpenBody>
int OpenReader(dix_reader** out, OpenBody body) {
  if (out == nullptr) return DIX_EMISUSE;
  *out = nullptr;
  dix_reader* handle = new (std::nothrow) dix_reader;
  if (handle == nullptr) return DIX_ENOMEM;
  try {
    handle->status = body(handle->reader);
  } catch (const std::bad_alloc&) {
    handle->status = {DIX_ENOMEM, dix_errstr(DIX_ENOMEM)};
  }
  // `body` may have set the reader before it failed; a null one is how other calls recognise a
  // failed open.
  if (handle->status.code != DIX_OK) handle->reader.reset();
  *out = handle;
  return handle->status.code;
}

// Starts `query` on the engine through `cursor`, its text the `length`
// bytes at `text`; a kPinyin query with the table of `table`, which must
// be of the cursor's reader.
int Start(dix_cursor* cursor, const char* text, size_t length, dix::reader::LookupQuery query,
          const dix_pinyin* table) {
  return Guard(cursor, [&](dix::reader::Cursor& c) {
    // Null is taken only with a length of 0; it then becomes "" and is left for the engine to
    // judge.
    if (text == nullptr && length > 0) return c.Fail(DIX_EMISUSE, dix::reader::msg::kMisuse);
    query.text = std::string_view(text == nullptr ? "" : text, length);
    if (query.kind == dix::reader::LookupQuery::Kind::kPinyin) {
      if (table == nullptr) return c.Fail(DIX_EMISUSE, dix::reader::msg::kMisuse);
      // Addresses decide, not contents: two readers opened on the same dictionary cannot share a
      // table.
      if (&table->reader != &c.reader()) {
        return c.Fail(DIX_EMISUSE, dix::reader::msg::kOtherReader);
      }
      query.pinyin = &table->table;
    }
    return dix::reader::StartLookup(c, query);
  });
}

}  // namespace

namespace dix::reader {

int OpenHandle(NamedFile dictionary, std::optional<NamedFile> forward,
               std::optional<NamedFile> reverse, dix_reader** reader, std::string_view resident) {
  return OpenReader(reader, [&](std::unique_ptr<Reader>& r) {
    Status status =
        Reader::OpenFiles(std::move(dictionary), std::move(forward), std::move(reverse), r);
    // Runs within OpenReader's try, so a lack of memory here also ends as a status in the handle.
    // An empty `resident` leaves the reader reading its files.
    if (status.code == DIX_OK && !resident.empty()) r->HoldInMemory(resident);
    return status;
  });
}

int MakeKeywordTable(dix_reader* reader, int word_limit) {
  if (reader == nullptr || !reader->reader) return DIX_EMISUSE;
  // A reader that reads its file keeps to the index.
  if (reader->reader->resident().empty()) return DIX_OK;
  return Plain([&] {
    reader->reader->MakePostings(word_limit);
    return DIX_OK;
  });
}

void MarkOutOfOrder(dix_reader* reader) {
  if (reader != nullptr && reader->reader) reader->reader->MarkOutOfOrder();
}

int AttachFrequencyFile(dix_reader* reader, NamedFile frequencies) {
  if (reader == nullptr || !reader->reader || !frequencies.file) return DIX_EMISUSE;
  return Plain([&] {
    // Bound before the pointer is moved: the call's arguments may be evaluated in any order, and
    // *frequencies.file after the move would dereference null.
    ReadableFile& f = *frequencies.file;
    return reader->reader->AttachFrequencies(std::move(frequencies.file), f, frequencies.name).code;
  });
}

}  // namespace dix::reader

extern "C" {

const char* dix_version(void) {
  return DIX_VERSION;
}

int dix_version_number(void) {
  return DIX_VERSION_NUMBER;
}

// Gives string literals, which stay valid without a reader or cursor; dix_errmsg relies on that
// when there is no handle.
const char* dix_errstr(int code) {
  switch (code) {
    case DIX_OK:
      return "not an error";
    case DIX_ROW:
      return "a line was found";
    case DIX_DONE:
      return "no more lines";
    case DIX_EMISUSE:
      return "bad argument or call out of order";
    case DIX_ENOMEM:
      return "out of memory";
    case DIX_EOPEN:
      return "file cannot be opened";
    case DIX_EIO:
      return "read error";
    case DIX_ETOOLARGE:
      return "dictionary too large";
    case DIX_EDAMAGED:
      return "damaged index";
    case DIX_EKIND:
      return "index of the other kind";
    case DIX_ENOINDEX:
      return "index not opened";
    case DIX_EQUERY:
      return "nothing to look up";
    case DIX_ECONVERT:
      return "text cannot be converted";
    default:
      return "unknown error";
  }
}

int dix_open(const char* dictionary, const char* forward, const char* reverse,
             dix_reader** reader) {
  return OpenReader(reader, [&](std::unique_ptr<dix::reader::Reader>& r) {
    return dix::reader::Reader::Open(dix::RealFileSystem(), dictionary, forward, reverse, r);
  });
}

int dix_open_fds(int dictionary_fd, int forward_fd, int reverse_fd, dix_reader** reader) {
  return OpenReader(reader, [&](std::unique_ptr<dix::reader::Reader>& r) {
    return dix::reader::Reader::OpenDescriptors(dictionary_fd, forward_fd, reverse_fd, r);
  });
}

const char* dix_errmsg(const dix_reader* reader) {
  // An open gives back a null handle only when it could not allocate one, so null reads as out of
  // memory.
  if (reader == nullptr) return dix_errstr(DIX_ENOMEM);
  if (reader->status.code == DIX_OK) return dix::reader::msg::kNotAnError;
  return reader->status.message.c_str();
}

int dix_errcode(const dix_reader* reader) {
  return reader == nullptr ? DIX_ENOMEM : reader->status.code;
}

// A cursor still open would be left with a dangling reference to the handle, which its own closing
// then writes to.
void dix_close(dix_reader* reader) {
  delete reader;
}

int dix_hold_in_memory(dix_reader* reader, int word_limit) {
  if (reader == nullptr || !reader->reader) return DIX_EMISUSE;
  Status status;
  try {
    // A DictionaryWindow takes the reader's resident bytes when it is made, so a cursor opened
    // before the hold would go on asking for the files, which the hold gives up. The count of open
    // cursors rules that out.
    status = reader->cursors.load() > 0 ? Status{DIX_EMISUSE, dix::reader::msg::kCursorsOpen}
                                        : reader->reader->HoldFiles(word_limit);
  } catch (const std::bad_alloc&) {
    status = {DIX_ENOMEM, dix_errstr(DIX_ENOMEM)};
  }
  // The message stays for dix_errmsg; the reader serves on as it did.
  reader->status = std::move(status);
  // Unlike a failed open, a failed hold leaves `reader` in place: a handle can carry an error
  // status and still serve lookups, so other calls must test `reader`, not `status`.
  return reader->status.code;
}

int dix_has_index(const dix_reader* reader, int kind) {
  if (reader == nullptr || !reader->reader) return 0;
  // The kinds are compared whole, not as bits: DIX_FORWARD | DIX_REVERSE gives 0.
  if (kind == DIX_FORWARD) return reader->reader->forward() != nullptr;
  if (kind == DIX_REVERSE) return reader->reader->reverse() != nullptr;
  return 0;
}

int dix_hanzi_path(const dix_reader* reader) {
  if (reader == nullptr || !reader->reader || reader->reader->reverse() == nullptr) return 0;
  return reader->reader->ordered() ? DIX_HANZI_RANGES : DIX_HANZI_TABLE;
}

uint32_t dix_dictionary_size(const dix_reader* reader) {
  // A failed open gives 0 just as an empty dictionary does; dix_errcode tells them apart.
  return reader == nullptr || !reader->reader ? 0 : reader->reader->dictionary_size();
}

int dix_cursor_open(dix_reader* reader, dix_cursor** cursor) {
  if (cursor == nullptr) return DIX_EMISUSE;
  *cursor = nullptr;
  if (reader == nullptr || !reader->reader) return DIX_EMISUSE;
  *cursor = new (std::nothrow) dix_cursor(*reader);
  return *cursor == nullptr ? DIX_ENOMEM : DIX_OK;
}

void dix_cursor_close(dix_cursor* cursor) {
  delete cursor;
}

const char* dix_cursor_errmsg(const dix_cursor* cursor) {
  if (cursor == nullptr) return dix_errstr(DIX_EMISUSE);
  const std::string& message = cursor->cursor.message();
  return message.empty() ? dix::reader::msg::kNotAnError : message.c_str();
}

uint64_t dix_cursor_reads(const dix_cursor* cursor) {
  return cursor == nullptr ? 0 : cursor->cursor.reads();
}

int dix_find_words(dix_cursor* cursor, const char* query, size_t length, int word_limit,
                   int flags) {
  // The text stays empty here; Start fills it in after checking the pointer against the length.
  dix::reader::LookupQuery asked{dix::reader::LookupQuery::Kind::kWords, {}, flags, word_limit};
  return Start(cursor, query, length, asked, nullptr);
}

int dix_find_hanzi(dix_cursor* cursor, const char* word, size_t length, int groups) {
  return Start(cursor, word, length, {dix::reader::LookupQuery::Kind::kHanzi, {}, groups}, nullptr);
}

int dix_next(dix_cursor* cursor, dix_line* line) {
  return Guard(cursor, [&](dix::reader::Cursor& c) {
    if (line == nullptr) return c.Fail(DIX_EMISUSE, dix::reader::msg::kMisuse);
    return dix::reader::NextLine(c, *line);
  });
}

int dix_read(dix_cursor* cursor, uint32_t offset, char* buffer, size_t size, size_t* got) {
  return Guard(cursor, [&](dix::reader::Cursor& c) {
    if (got == nullptr || (buffer == nullptr && size > 0)) {
      return c.Fail(DIX_EMISUSE, dix::reader::msg::kMisuse);
    }
    return c.Read(offset, buffer, size, *got);
  });
}

int dix_header(dix_cursor* cursor, char* first, char* second, size_t size) {
  return Guard(cursor, [&](dix::reader::Cursor& c) {
    // Without this, size - 1 below would wrap round to the largest size_t and the copy would run
    // past the buffer.
    if (size == 0 && (first != nullptr || second != nullptr)) {
      return c.Fail(DIX_EMISUSE, dix::reader::msg::kMisuse);
    }
    uint32_t at = 0;
    // Both lines are walked even when a buffer is null, because the second is found only from the
    // end of the first. In a dictionary of one line the second pass starts at the end, gets no
    // bytes and stores an empty string.
    for (char* out : {first, second}) {
      const uint32_t end = c.window().LineEnd(at);
      if (c.window().read_failed()) return c.ReadFailure();
      // Cut at 4096 bytes, as a line may be longer than Bytes allows; `at` still moves on by the
      // whole line.
      std::string_view line = c.window().Bytes(
          at, std::min<uint32_t>(end - at, dix::reader::DictionaryWindow::kNearBytes));
      // Asked again, as finding the end of a long line may have moved the window off its start, so
      // that Bytes had to read once more.
      if (c.window().read_failed()) return c.ReadFailure();
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
      if (out != nullptr) {
        // Leaves a byte for the NUL: a line of 40 bytes with a size of 16 gives 15 bytes and the
        // NUL.
        const size_t n = std::min(line.size(), size - 1);
        // An empty line may have no bytes at all behind it (a 0-byte file).
        if (n > 0) std::memcpy(out, line.data(), n);
        out[n] = '\0';
      }
      at = end;
    }
    return DIX_OK;
  });
}

int dix_check_dictionary(dix_cursor* cursor, dix_warn_fn warn, void* context, int* warnings) {
  return Guard(cursor, [&](dix::reader::Cursor& c) {
    c.Reset();
    // Set before the read, so that a failed read reports no warnings rather than an old value.
    if (warnings != nullptr) *warnings = 0;
    std::string bytes(c.reader().dictionary_size(), '\0');
    size_t got;
    if (int code = c.Read(0, bytes.data(), bytes.size(), got)) return code;
    for (const dix::reader::DictionaryWarning& w : dix::reader::DictionaryWarnings(bytes)) {
      // Found anywhere, not only where the open looked: from now on the
      // Chinese lookups take the table.
      if (w.kind == DIX_WARN_ORDER) c.reader().MarkOutOfOrder();
      // Each kind is a bit of its own: order (1) and no line end (2) together give 3.
      if (warnings != nullptr) *warnings |= w.kind;
      // The message goes when the loop's vector does, so `warn` must copy what it wants to keep.
      if (warn != nullptr) warn(context, w.kind, w.message.c_str());
    }
    return DIX_OK;
  });
}

int dix_attach_frequencies(dix_reader* reader, const char* path) {
  if (reader == nullptr || !reader->reader || path == nullptr) return DIX_EMISUSE;
  return Plain([&] {
    std::unique_ptr<dix::ReadableFile> file = dix::RealFileSystem().OpenForReading(path);
    if (!file) {
      // There is no file to hand to AttachFrequencies, so the reader is told of the refusal here,
      // for dix_frequencies_warning to report.
      const Status s{DIX_EOPEN, dix::Format(dix::reader::msg::kCantOpen, path)};
      reader->reader->RefuseFrequencies(s.message);
      return s.code;
    }
    // Taken before the move, for the reason given in AttachFrequencyFile.
    dix::ReadableFile& f = *file;
    return reader->reader->AttachFrequencies(std::move(file), f, path).code;
  });
}

int dix_attach_frequencies_fd(dix_reader* reader, int fd) {
  if (reader == nullptr || !reader->reader || fd < 0) return DIX_EMISUSE;
  return Plain([&] {
    std::unique_ptr<dix::ReadableFile> file = dix::BorrowDescriptor(fd);
    dix::ReadableFile& f = *file;
    return reader->reader
        ->AttachFrequencies(std::move(file), f, dix::reader::msg::kDescriptorFrequencies)
        .code;
  });
}

int dix_has_frequencies(const dix_reader* reader) {
  return reader != nullptr && reader->reader && reader->reader->frequencies() != nullptr;
}

const char* dix_frequencies_warning(const dix_reader* reader) {
  return reader == nullptr || !reader->reader ? nullptr : reader->reader->frequencies_warning();
}

int dix_frequencies_word_limit(const dix_reader* reader) {
  // Covers a null reader and a failed open too, so frequencies() below can be dereferenced.
  if (!dix_has_frequencies(reader)) return 0;
  return reader->reader->frequencies()->header().word_limit;
}

int dix_check_frequencies(dix_cursor* cursor) {
  return Guard(cursor, [&](dix::reader::Cursor& c) {
    // Tested before the copy, so that a reader without a file does not read the whole dictionary
    // for nothing.
    if (c.reader().frequencies() == nullptr) return DIX_OK;
    dix::reader::DictionaryCopy copy;
    if (int code = copy.Read(c)) return code;
    // Null means that the file does not fit; the reader then has the reason, which becomes the
    // cursor's message.
    if (c.reader().CheckedFrequencies(copy.bytes()) != nullptr) return DIX_OK;
    return c.Fail(DIX_EDAMAGED, c.reader().frequencies_warning());
  });
}

int dix_pinyin_open(dix_cursor* cursor, dix_pinyin** table) {
  return MakeTable(cursor, table, [](dix::reader::Cursor& c, std::string_view bytes) {
    return new dix_pinyin(c.reader(), bytes);
  });
}

void dix_pinyin_close(dix_pinyin* table) {
  delete table;
}

size_t dix_pinyin_memory(const dix_pinyin* table) {
  return table == nullptr ? 0 : sizeof *table + table->table.memory();
}

int dix_find_pinyin(dix_cursor* cursor, const dix_pinyin* table, const char* query, size_t length,
                    int groups) {
  return Start(cursor, query, length, {dix::reader::LookupQuery::Kind::kPinyin, {}, groups}, table);
}

int dix_pinyin_normalize(const char* query, size_t length, char* out, size_t size,
                         size_t* written) {
  if ((query == nullptr && length > 0) || (out == nullptr && size > 0) || written == nullptr) {
    return DIX_EMISUSE;
  }
  return Plain([&] {
    const auto parsed =
        dix::reader::ParsePinyinQuery(std::string_view(query == nullptr ? "" : query, length));
    *written = 0;
    if (!parsed) return DIX_EQUERY;
    return Deliver(dix::reader::NumberedPinyin(*parsed), out, size, written);
  });
}

int dix_pinyin_marks(const char* reading, size_t length, char* out, size_t size, size_t* written) {
  if ((reading == nullptr && length > 0) || (out == nullptr && size > 0) || written == nullptr) {
    return DIX_EMISUSE;
  }
  return Plain([&] {
    // GB2312 is ASCII where pinyin is: the marks are put on the UTF-8.
    const std::string utf8 =
        dix::reader::Gb2312ToUtf8(std::string_view(reading == nullptr ? "" : reading, length));
    return Deliver(dix::reader::ToneMarks(utf8), out, size, written);
  });
}

int dix_keywords_open(dix_cursor* cursor, int word_limit, dix_keywords** set) {
  if (set != nullptr) *set = nullptr;
  return Guard(cursor, [&](dix::reader::Cursor& c) {
    if (set == nullptr) return c.Fail(DIX_EMISUSE, dix::reader::msg::kMisuse);
    // Dereferenced only after the code has been tested. MakeTable does not fit here, as its `make`
    // returns a table and has no way to return a code.
    std::optional<dix::reader::KeywordSet> made;
    if (const int code = dix::reader::MakeKeywordSet(c, word_limit, made)) return code;
    *set = new dix_keywords(std::move(*made));
    return DIX_OK;
  });
}

void dix_keywords_close(dix_keywords* set) {
  delete set;
}

size_t dix_keywords_memory(const dix_keywords* set) {
  return set == nullptr ? 0 : sizeof *set + set->set.memory();
}

size_t dix_keywords_count(const dix_keywords* set) {
  return set == nullptr ? 0 : set->set.size();
}

int dix_suggest(const dix_keywords* set, const char* word, size_t length, int kind,
                const char** words, size_t most, size_t* found) {
  if (set == nullptr || (word == nullptr && length > 0) || (words == nullptr && most > 0) ||
      found == nullptr || kind < DIX_SUGGEST_EXACT || kind > DIX_SUGGEST_NEAR) {
    return DIX_EMISUSE;
  }
  *found = 0;
  return Plain([&] {
    std::vector<uint32_t> matches;
    const int code = dix::reader::Suggest(
        set->set, std::string_view(word == nullptr ? "" : word, length), kind, matches);
    if (code != DIX_OK) return code;
    // Stores pointers into the set, at most `most` of them, while *found gets the full count: 30
    // matches with a `most` of 10 give 10 pointers and 30.
    for (size_t i = 0; i < matches.size() && i < most; ++i) words[i] = set->set.word(matches[i]);
    *found = matches.size();
    return DIX_OK;
  });
}

int dix_to_gb2312(const char* text, size_t length, char* out, size_t size, size_t* written) {
  return dix::reader::ToGb2312(text, length, out, size, written);
}

int dix_to_utf8(const char* text, size_t length, char* out, size_t size, size_t* written) {
  return dix::reader::ToUtf8(text, length, out, size, written);
}

}  // extern "C"

namespace dix::reader {

int LookupOn(dix_cursor* cursor, LookupQuery query, const dix_pinyin* table, size_t most,
             std::vector<Found>& found, bool& more) {
  more = false;
  // Start rebuilds query.text from the pointer and length. On a failure here `found` is left as
  // the caller passed it and `more` is false.
  if (const int code = Start(cursor, query.text.data(), query.text.size(), query, table)) {
    return code;
  }
  // Start's Guard has ended by now, so collecting runs under one of its own.
  return Guard(cursor, [&](Cursor& c) { return Collect(c, most, found, more); });
}

}  // namespace dix::reader
