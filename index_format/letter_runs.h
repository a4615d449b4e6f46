// The words of a text as the forward index sees them: runs of ASCII
// letters, of either case, between any other bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace dix {

/// Whether `c` is an ASCII letter.
inline bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// The runs of letters of a text, one after the other.
class LetterRuns {
 public:
  explicit LetterRuns(std::string_view text) : text_(text) {}
  /// The next run, or an empty view after the last.
  std::string_view Next() {
    while (at_ < text_.size() && !IsAsciiLetter(text_[at_])) ++at_;
    const size_t from = at_;
    while (at_ < text_.size() && IsAsciiLetter(text_[at_])) ++at_;
    return text_.substr(from, at_ - from);
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

/// Calls `on_run` with each run of letters of `text`.
template <class OnRun>
void ForEachLetterRun(std::string_view text, OnRun on_run) {
  LetterRuns runs(text);
  for (std::string_view run = runs.Next(); !run.empty(); run = runs.Next()) on_run(run);
}

}  // namespace dix
