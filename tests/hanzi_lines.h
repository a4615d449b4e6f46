// The lines a Chinese lookup of the reader library hands out, for tests that
// compare them with a scan.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "reader/dixread.h"

namespace dix::test {

/// (offset, group) of each line dix_find_hanzi finds for `word`; a failed
/// call fails the test and ends the list.
inline std::vector<std::pair<uint32_t, int>> HanziLines(dix_cursor* cursor, std::string_view word,
                                                        int groups) {
  std::vector<std::pair<uint32_t, int>> lines;
  int code = dix_find_hanzi(cursor, word.data(), word.size(), groups);
  if (code == DIX_OK) {
    dix_line line;
    while ((code = dix_next(cursor, &line)) == DIX_ROW) lines.push_back({line.offset, line.group});
  }
  if (code != DIX_OK && code != DIX_DONE) ADD_FAILURE() << dix_cursor_errmsg(cursor);
  return lines;
}

}  // namespace dix::test
