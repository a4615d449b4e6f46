// The C API: handles over the reader and the cursor, codes for exceptions.
#include "reader/dixread.h"

#include <cstring>
#include <new>
#include <string>

#include "reader/cursor.h"
#include "reader/dictionary_warnings.h"
#include "reader/reader.h"
#include "reader/reader_messages.h"
#include "reader/text_conversion.h"

struct dix_reader {
  std::unique_ptr<dix::reader::Reader> reader;
  dix::reader::Status status;
};

struct dix_cursor {
  explicit dix_cursor(const dix::reader::Reader& reader) : cursor(reader) {}
  dix::reader::Cursor cursor;
};

namespace {

using dix::reader::Status;

template <class Body>
int Guard(dix_cursor* cursor, Body body) {
  if (cursor == nullptr) return DIX_EMISUSE;
  try {
    return body(cursor->cursor);
  } catch (const std::bad_alloc&) {
    return cursor->cursor.Fail(DIX_ENOMEM, dix_errstr(DIX_ENOMEM));
  }
}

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
  if (handle->status.code != DIX_OK) handle->reader.reset();
  *out = handle;
  return handle->status.code;
}

}  // namespace

extern "C" {

const char* dix_version(void) {
  return DIX_VERSION;
}

int dix_version_number(void) {
  return DIX_VERSION_NUMBER;
}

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
  if (reader == nullptr) return dix_errstr(DIX_ENOMEM);
  if (reader->status.code == DIX_OK) return dix::reader::msg::kNotAnError;
  return reader->status.message.c_str();
}

int dix_errcode(const dix_reader* reader) {
  return reader == nullptr ? DIX_ENOMEM : reader->status.code;
}

void dix_close(dix_reader* reader) {
  delete reader;
}

int dix_has_index(const dix_reader* reader, int kind) {
  if (reader == nullptr || !reader->reader) return 0;
  if (kind == DIX_FORWARD) return reader->reader->forward() != nullptr;
  if (kind == DIX_REVERSE) return reader->reader->reverse() != nullptr;
  return 0;
}

uint32_t dix_dictionary_size(const dix_reader* reader) {
  return reader == nullptr || !reader->reader ? 0 : reader->reader->dictionary_size();
}

int dix_cursor_open(dix_reader* reader, dix_cursor** cursor) {
  if (cursor == nullptr) return DIX_EMISUSE;
  *cursor = nullptr;
  if (reader == nullptr || !reader->reader) return DIX_EMISUSE;
  *cursor = new (std::nothrow) dix_cursor(*reader->reader);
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
  return Guard(cursor, [&](dix::reader::Cursor& c) {
    if (query == nullptr && length > 0) return c.Fail(DIX_EMISUSE, dix::reader::msg::kMisuse);
    return c.FindWords(std::string_view(query == nullptr ? "" : query, length), word_limit, flags);
  });
}

int dix_find_hanzi(dix_cursor* cursor, const char* word, size_t length, int groups) {
  return Guard(cursor, [&](dix::reader::Cursor& c) {
    if (word == nullptr && length > 0) return c.Fail(DIX_EMISUSE, dix::reader::msg::kMisuse);
    return c.FindHanzi(std::string_view(word == nullptr ? "" : word, length), groups);
  });
}

int dix_next(dix_cursor* cursor, dix_line* line) {
  return Guard(cursor, [&](dix::reader::Cursor& c) {
    if (line == nullptr) return c.Fail(DIX_EMISUSE, dix::reader::msg::kMisuse);
    return c.Next(*line);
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
    if (size == 0 && (first != nullptr || second != nullptr)) {
      return c.Fail(DIX_EMISUSE, dix::reader::msg::kMisuse);
    }
    uint32_t at = 0;
    for (char* out : {first, second}) {
      const uint32_t end = c.LineEnd(at);
      if (c.read_failed()) return c.ReadFailure();
      std::string_view line =
          c.Bytes(at, std::min<uint32_t>(end - at, dix::reader::Cursor::kNearBytes));
      if (c.read_failed()) return c.ReadFailure();
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
      if (out != nullptr) {
        const size_t n = std::min(line.size(), size - 1);
        std::memcpy(out, line.data(), n);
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
    if (warnings != nullptr) *warnings = 0;
    std::string bytes(c.reader().dictionary_size(), '\0');
    size_t got;
    if (int code = c.Read(0, bytes.data(), bytes.size(), got)) return code;
    for (const dix::reader::DictionaryWarning& w : dix::reader::DictionaryWarnings(bytes)) {
      if (warnings != nullptr) *warnings |= w.kind;
      if (warn != nullptr) warn(context, w.kind, w.message.c_str());
    }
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
