// LOOKIX word and LOOKIX hanzi: lookups through the reader library, the
// lines found printed as text or as JSON.
#pragma once

#include <string>

#include "base/console.h"
#include "base/file_system.h"
#include "index_format/keywords.h"

namespace dix::lookix {

struct FindOptions {
  std::string dictionary;
  std::string index;
  int word_limit = kDefaultWordLimit;  ///< word: the limit the forward index was built with
  bool word_limit_given = false;       ///< --words: else the frequency file's, if it has one
  std::string frequencies;             ///< the frequency file; empty: none
  bool frequencies_named = false;      ///< --frequencies named it
  int groups = 0;                      ///< hanzi: DIX_EQUAL | DIX_PREFIX | DIX_CONTAINS
  long limit = 0;                      ///< print at most this many lines; 0: all
  bool raw = false;                    ///< GB2312 in and out
  bool json = false;                   ///< one JSON object per line, in UTF-8
  bool utf8 = false;                   ///< the terminal's character set is UTF-8
  bool marks = false;                  ///< readings in tone marks (UTF-8 output only)
};

/// Prints the lines that hold the words of `query`, a whole sense first,
/// then by headword length. Returns 0 when some were found, 1 when none;
/// throws a Failure on any error.
int FindWords(const std::string& query, const FindOptions& options, FileSystem& fs, Console& out,
              Console& err);

/// Prints the lines whose headword is the Chinese word `query`, begins with
/// it, or holds it further on, group by group. Returns as FindWords.
int FindHanzi(const std::string& query, const FindOptions& options, FileSystem& fs, Console& out,
              Console& err);

/// Prints the lines whose reading is the pinyin `query` (tone numbers, tone
/// marks or none, with or without spaces), then those whose reading begins
/// with it, each group ranked as a learner wants them. Returns as
/// FindWords.
int FindPinyin(const std::string& query, const FindOptions& options, FileSystem& fs, Console& out,
               Console& err);

}  // namespace dix::lookix
