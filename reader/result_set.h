// What a lookup ends in: the lines it found, in the order they are handed
// out, with the bytes of those it kept, or the failure that ended it.
// Room for the most a lookup can find is taken when the set is made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/dictionary_window.h"
#include "reader/dixread.h"
#include "reader/reader.h"

namespace dix::reader {

class ResultSet {
 public:
  /// A set whose lines are read through `window` when they were not kept.
  ResultSet(const Reader& reader, DictionaryWindow& window);

  /// A line found, as Next hands it out.
  struct Result {
    uint32_t offset;
    uint64_t rank;  // RankKey: lower first
    int group;
    uint32_t kept_at = 0;  // the line's bytes in the arena, when kept
    uint32_t kept = 0;
  };

  /// Empties the set and clears the message: a new lookup begins.
  void Reset();
  /// The lines the lookup in progress found, in the order Next gives them.
  std::vector<Result>& lines() { return results_; }
  /// Keeps `line` (the result's whole line) in the arena when it fits, so
  /// that handing it out needs no second read.
  void Keep(Result& result, std::string_view line);
  /// The bytes Keep kept of `result`. REQUIRES: result.kept != 0.
  std::string_view Kept(const Result& result) const {
    return {arena_.data() + result.kept_at, result.kept};
  }
  /// Ends a lookup that found lines(): Next hands them out. Returns DIX_OK.
  int Ready();
  /// Ends the lookup in a failure: records it and returns `code`, which
  /// Next returns from now on.
  int Fail(int code, std::string message);
  /// The same for a failed read of the dictionary.
  int ReadFailure();
  const std::string& message() const { return message_; }

  /// The next line, DIX_DONE after the last, or the failure's code.
  int Next(dix_line& line);

  /// The longest list a slot can hold, in items: the most lines a list
  /// gives.
  static constexpr size_t kMostItems = kJoinBufferBytes / kItemBytes;

 private:
  static constexpr size_t kArenaBytes = 64 * 1024;
  int Emit(const Result& result, dix_line& line);

  const Reader& reader_;
  DictionaryWindow& window_;
  enum class Mode { kNone, kResults, kFailed };
  Mode mode_ = Mode::kNone;
  int failed_code_ = 0;
  std::string message_;
  std::vector<Result> results_;
  std::vector<char> arena_;
  size_t next_ = 0;
};

}  // namespace dix::reader
