// One lookup, whichever way it finds its lines (English words, a Chinese
// headword, a reading in pinyin), and the one form every program takes its
// answer in: the lines found, each whole. LOOKIX prints them, LOOKIXD's
// DICT and HTTP faces render them; a cache keeps them as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/cursor.h"
#include "reader/keyword_set.h"
#include "reader/pinyin_table.h"

namespace dix::reader {

/// A line a lookup found.
struct Found {
  uint32_t offset = 0;  ///< where the line starts in the dictionary
  int group = 0;        ///< as dix_line.group
  std::string line;     ///< its bytes (GB2312), through its line feed
};

/// What a lookup asks for, as the cursor's lookups of that name take it.
struct LookupQuery {
  enum class Kind { kWords, kHanzi, kPinyin };
  Kind kind = Kind::kWords;
  std::string_view text;                ///< GB2312 for kWords and kHanzi; UTF-8 for kPinyin
  int flags = 0;                        ///< kWords: DIX_RANKED or 0; else the groups
  int word_limit = 2;                   ///< kWords: the forward index's word limit
  const PinyinTable* pinyin = nullptr;  ///< kPinyin: the table of `cursor`'s reader
};

/// Starts the lookup of `query` on `cursor`. Returns DIX_OK (Collect or
/// NextLine gives the lines) or the lookup's code: DIX_EMISUSE for a
/// kPinyin query without its table.
int StartLookup(Cursor& cursor, const LookupQuery& query);

/// The next line of the lookup started on `cursor`, as dix_next hands it
/// out: at most DIX_LINE_BYTES of its bytes. Returns DIX_ROW, DIX_DONE
/// after the last, or the code of the failure that ended the lookup.
int NextLine(Cursor& cursor, dix_line& line);

/// Appends to `found` the lines of the lookup started on `cursor`, as
/// Lookup does.
int Collect(Cursor& cursor, size_t most, std::vector<Found>& found, bool& more);

/// Looks `query` up on `cursor` and appends to `found` the lines in the
/// order the lookup gives them, at most `most` of them (0: all); `more`
/// tells whether others follow. Returns DIX_OK or the lookup's code
/// (DIX_EQUERY, DIX_EIO, ...; the cursor's message says why), `found` then
/// as it was.
int Lookup(Cursor& cursor, const LookupQuery& query, size_t most, std::vector<Found>& found,
           bool& more);

/// Makes in `set` the keywords of the dictionary `cursor` reads, as the
/// forward builder finds them under `word_limit`, from one read of it
/// whole. Returns DIX_OK, DIX_EMISUSE for a limit outside 1 to 32767, or
/// the read's code (the cursor's message says why); throws std::bad_alloc.
int MakeKeywordSet(Cursor& cursor, int word_limit, std::optional<KeywordSet>& set);

/// The keywords of `set` that the English `word` (ASCII letters, any
/// case) suggests by `kind` (DIX_SUGGEST_EXACT, _PREFIX or _NEAR, as
/// dix_suggest takes them), appended to `found` in the set's ranking.
/// Returns DIX_OK, or DIX_EQUERY for a word that is empty, longer than 255
/// bytes or not letters alone (`found` then as it was).
int Suggest(const KeywordSet& set, std::string_view word, int kind, std::vector<uint32_t>& found);

/// The bytes of `line` without its line end.
std::string_view WithoutLineEnd(std::string_view line);

}  // namespace dix::reader
