// A dictionary with its reverse index opened through the reader library, and
// the lines a Chinese lookup hands out, for tests that compare them with a
// scan.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reader/dixread.h"
#include "tests/test_support.h"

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

/// `dictionary` as D.DIC in a scratch directory, its reverse index D.IDX
/// built by HANZIX, and a reader of both with a cursor, closed with the
/// object. ok() is false, and the test has failed, when a step failed.
class ReverseSet {
 public:
  explicit ReverseSet(const std::string& dictionary) {
    WriteFile(dir_ / "D.DIC", dictionary);
    ProgramResult built = RunProgram(HanzixPath(), {"D.DIC", "D.IDX"}, dir_.path());
    if (built.status != 0) {
      ADD_FAILURE() << built.output;
      return;
    }
    if (dix_open((dir_ / "D.DIC").c_str(), nullptr, (dir_ / "D.IDX").c_str(), &reader_) != DIX_OK) {
      ADD_FAILURE() << dix_errmsg(reader_);
      return;
    }
    ok_ = dix_cursor_open(reader_, &cursor_) == DIX_OK;
    if (!ok_) ADD_FAILURE() << "no cursor";
  }
  ~ReverseSet() {
    dix_cursor_close(cursor_);
    dix_close(reader_);
  }
  ReverseSet(const ReverseSet&) = delete;
  ReverseSet& operator=(const ReverseSet&) = delete;

  bool ok() const { return ok_; }
  dix_reader* reader() const { return reader_; }
  dix_cursor* cursor() const { return cursor_; }

 private:
  ScratchDir dir_;
  dix_reader* reader_ = nullptr;
  dix_cursor* cursor_ = nullptr;
  bool ok_ = false;
};

}  // namespace dix::test
