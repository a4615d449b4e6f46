#include "lookix/find_command.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/messages.h"
#include "base/utf8.h"
#include "index_format/letter_runs.h"
#include "lookix/json_line.h"
#include "lookix/lookix_error.h"
#include "lookix/lookix_messages.h"
#include "lookix/simplified_query.h"
#include "reader/cursor.h"
#include "reader/dictionary_warnings.h"
#include "reader/dixread.h"
#include "reader/frequencies.h"
#include "reader/index_structure.h"
#include "reader/keyword_set.h"
#include "reader/lookup.h"
#include "reader/pinyin_table.h"
#include "reader/reader.h"
#include "reader/text_conversion.h"
#include "reader/tone_marks.h"

namespace dix::lookix {
namespace {

const char* BuilderOf(const IndexLayout& layout) {
  return layout.reverse() ? "HANZIX" : "WORDIX";
}

// `text` as one word of a POSIX shell command line.
std::string ShellWord(const std::string& text) {
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._/-+=:,@%", c) != nullptr;
  });
  // A name that starts with "-" would be taken for an option.
  if (plain) return text[0] == '-' ? "./" + text : text;
  std::string quoted = text[0] == '-' ? "'./" : "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Opens the dictionary with the index of `layout`; a usage or I/O error,
// or an index that cannot be used, ends the command.
std::unique_ptr<reader::Reader> Open(const FindOptions& options, const IndexLayout& layout,
                                     const char* command, FileSystem& fs) {
  std::unique_ptr<reader::Reader> opened;
  const char* index = options.index.c_str();
  reader::Status status =
      reader::Reader::Open(fs, options.dictionary.c_str(), layout.reverse() ? nullptr : index,
                           layout.reverse() ? index : nullptr, opened);
  if (status.code == DIX_EKIND) {
    StopWith(kStatusTrouble,
             Format(msg::kWrongKind, options.index, reader::KindName(OtherLayout(layout)), command,
                    reader::KindName(layout), BuilderOf(layout)));
  }
  if (status.code != DIX_OK) StopWith(kStatusTrouble, Format(msg::kLibraryMessage, status.message));
  if (!options.frequencies.empty()) {
    std::unique_ptr<ReadableFile> file = fs.OpenForReading(options.frequencies);
    if (!file) {
      StopWith(kStatusTrouble, Format(dix::msg::kProgramLine, msg::kProgramName,
                                      Format(dix::msg::kFileCantOpen, options.frequencies)));
    }
    ReadableFile& f = *file;
    reader::Status s = opened->AttachFrequencies(std::move(file), f, options.frequencies);
    if (s.code == DIX_EIO || s.code == DIX_ENOMEM || s.code == DIX_EOPEN) {
      StopWith(kStatusTrouble, Format(msg::kLibraryMessage, s.message));
    }
  }
  return opened;
}

// The whole dictionary of `opened`, read through `cursor`; a failed read
// ends the command.
std::string WholeDictionary(const reader::Reader& opened, reader::Cursor& cursor) {
  std::string bytes(opened.dictionary_size(), '\0');
  size_t got = 0;
  if (cursor.Read(0, bytes.data(), bytes.size(), got) != DIX_OK || got != bytes.size()) {
    cursor.ReadFailure();
    StopWith(kStatusTrouble, Format(msg::kLibraryMessage, cursor.message()));
  }
  return bytes;
}

// Says that the frequency file was not used, when it was refused.
void WarnOfFrequencies(const reader::Reader& reader, Console& err) {
  if (const char* why = reader.frequencies_warning()) err.Print(msg::kFrequenciesIgnored, why);
}

// The lines of the lookup started on `cursor`, printed as `options` say.
int Report(const std::string& query, const FindOptions& options, reader::Cursor& cursor,
           Console& out, Console& err) {
  // Every line is found before any is printed: a damaged index found on
  // the way prints nothing.
  std::vector<reader::Found> found;
  bool more = false;
  if (reader::Collect(cursor, static_cast<size_t>(std::max(options.limit, 0L)), found, more) !=
      DIX_OK) {
    StopWith(kStatusTrouble, Format(msg::kLibraryMessage, cursor.message()));
  }
  if (found.empty()) {
    err.Print(msg::kNotFound, query);
    return kStatusNotFound;
  }
  const bool utf8 = options.json || (options.utf8 && !options.raw);
  std::optional<reader::Utf8Writer> writer;
  if (utf8 && !options.json) writer.emplace();
  std::string converted;
  for (auto& [offset, group, text] : found) {
    if (options.json) {
      out.Print("%s", JsonLine(offset, text, options.marks));
      continue;
    }
    if (writer) {
      converted.clear();
      writer->Append(text, converted);
      text.swap(converted);
    }
    if (options.marks) text = reader::BracketedToneMarks(text);
    if (text.empty() || text.back() != '\n') text.push_back('\n');
    // The line's own bytes, a NUL among them too: "%s" would end there and
    // run the line into the next.
    out.Write(text);
  }
  return kStatusOk;
}

// The hanzi of the UTF-8 `query` that GB2312 does not have (traditional
// forms, mostly), in their order; empty when there are none or the query is
// no UTF-8. A GB2312 dictionary never holds them, so it cannot tell their
// simplified partners either.
std::string HanziOutsideGb2312(std::string_view query) {
  std::string outside;
  for (size_t i = 0; i < query.size();) {
    const size_t from = i;
    const char32_t c = NextUtf8(query, i);
    if (c == kNotUtf8) return "";
    const std::string_view character = query.substr(from, i - from);
    const bool hanzi = (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
                       (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F);
    if (hanzi && !reader::Utf8ToGb2312(character)) outside.append(character);
  }
  return outside;
}

// Near spellings of a query of one word not found, from the keywords the
// index holds, as DICT and the web offer them.
void Suggest(const std::string& query, const FindOptions& options, reader::Cursor& cursor,
             Console& err) {
  constexpr size_t kMost = 5;
  // Not worth a read of the whole dictionary: a letter alone, or what the
  // set would refuse.
  if (query.size() < 2 || !std::all_of(query.begin(), query.end(), IsAsciiLetter)) return;
  std::optional<reader::KeywordSet> set;
  if (reader::MakeKeywordSet(cursor, options.word_limit, set) != DIX_OK) {
    StopWith(kStatusTrouble, Format(msg::kLibraryMessage, cursor.message()));
  }
  std::vector<uint32_t> near;
  if (reader::Suggest(*set, query, DIX_SUGGEST_NEAR, near) != DIX_OK || near.empty()) return;
  std::string words;
  for (size_t i = 0; i < near.size() && i < kMost; ++i) {
    if (i > 0) words += ", ";
    words += set->word(near[i]);
  }
  err.Print(msg::kPerhaps, words);
}

}  // namespace

int FindWords(const std::string& query, const FindOptions& options, FileSystem& fs, Console& out,
              Console& err) {
  std::unique_ptr<reader::Reader> opened = Open(options, kForwardLayout, "word", fs);
  reader::Cursor cursor(*opened);
  // The limit the frequency file records, unless --words gives one.
  FindOptions used = options;
  if (const reader::Frequencies* f = opened->frequencies();
      f != nullptr && !options.word_limit_given && f->header().word_limit > 0) {
    used.word_limit = f->header().word_limit;
  }
  reader::LookupQuery lookup{reader::LookupQuery::Kind::kWords, query, DIX_RANKED};
  lookup.word_limit = used.word_limit;
  if (reader::StartLookup(cursor, lookup) != DIX_OK) {
    StopWith(kStatusTrouble, Format(msg::kLibraryMessage, cursor.message()));
  }
  WarnOfFrequencies(*opened, err);
  const int status = Report(query, used, cursor, out, err);
  if (status == kStatusNotFound) Suggest(query, used, cursor, err);
  return status;
}

int FindHanzi(const std::string& query, const FindOptions& options, FileSystem& fs, Console& out,
              Console& err) {
  // The query in the dictionary's GB2312: from UTF-8 in a UTF-8 terminal,
  // as it is in any other; with --raw GB2312 bytes are taken in both.
  std::optional<std::string> word = options.utf8 ? reader::Utf8ToGb2312(query) : query;
  if (!word && options.raw) word = query;
  if (!word && options.utf8) {
    // Traditional characters (電腦): the dictionary holds the simplified.
    if (const std::optional<std::string> simplified = SimplifiedQuery(query)) {
      err.Print(msg::kLibraryMessage, Format(msg::kLookedUpAs, query, *simplified));
      word = reader::Utf8ToGb2312(*simplified);
    }
  }
  if (!word && options.utf8) {
    const std::string outside = HanziOutsideGb2312(query);
    if (!outside.empty()) StopWith(kStatusTrouble, Format(msg::kNotInGb2312, query, outside));
  }
  if (!word) StopWith(kStatusTrouble, Format(msg::kNotHanzi, query));
  std::unique_ptr<reader::Reader> opened = Open(options, kReverseLayout, "hanzi", fs);
  reader::Cursor cursor(*opened);
  // The open samples the order only: a line moved into another
  // character's range is seen by a read of the whole dictionary, or by a
  // lookup of that character. A one-shot lookup makes that read (a few
  // milliseconds), so that out of order it takes the table of headwords
  // and finds every line.
  if (opened->ordered() && reader::FirstOutOfOrder(WholeDictionary(*opened, cursor))) {
    opened->MarkOutOfOrder();
  }
  const int code = reader::StartLookup(
      cursor, {reader::LookupQuery::Kind::kHanzi, *word, options.groups | DIX_HANZI_RANKED});
  if (code == DIX_EQUERY) StopWith(kStatusTrouble, Format(msg::kNotHanzi, query));
  if (code != DIX_OK) StopWith(kStatusTrouble, Format(msg::kLibraryMessage, cursor.message()));
  WarnOfFrequencies(*opened, err);
  // Known only now: the lookup itself may have found the order broken.
  if (opened->found_out_of_order()) {
    const std::string name = ShellWord(options.dictionary);
    err.Print(msg::kUnordered, options.dictionary, name, name);
  }
  return Report(query, options, cursor, out, err);
}

int FindPinyin(const std::string& query, const FindOptions& options, FileSystem& fs, Console& out,
               Console& err) {
  std::unique_ptr<reader::Reader> opened = Open(options, kReverseLayout, "pinyin", fs);
  reader::Cursor cursor(*opened);
  // The readings are in no index: the table is made from the dictionary.
  std::string bytes = WholeDictionary(*opened, cursor);
  const reader::PinyinTable table(bytes, opened->header_end(), opened->CheckedFrequencies(bytes));
  std::string().swap(bytes);
  reader::LookupQuery lookup{reader::LookupQuery::Kind::kPinyin, query, options.groups};
  lookup.pinyin = &table;
  const int code = reader::StartLookup(cursor, lookup);
  if (code == DIX_EQUERY) StopWith(kStatusTrouble, Format(msg::kNotPinyin, query));
  if (code != DIX_OK) StopWith(kStatusTrouble, Format(msg::kLibraryMessage, cursor.message()));
  WarnOfFrequencies(*opened, err);
  return Report(query, options, cursor, out, err);
}

}  // namespace dix::lookix
