// Making a dictionary's frequency file (index_format/frequency_layout.h)
// from a word-frequency list, as `LOOKIX frequencies` does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dix::lookix {

struct FrequencyCounts {
  long listed = 0;     ///< words of the list
  long unencoded = 0;  ///< of them, words GB2312 has no form for
  long lines = 0;      ///< entry lines of the dictionary
  long records = 0;    ///< of them, lines given a frequency
};

/// Calls `each(offset, line)` for every line of `dictionary` a frequency
/// may be given to: past the two header lines, first byte above 0xA0 (a
/// forward entry line; the reverse builder's are among them).
template <class Each>
void ForEachEntryLine(std::string_view dictionary, Each each) {
  int header_lines = 2;
  for (size_t at = 0; at < dictionary.size();) {
    size_t end = dictionary.find('\n', at);
    end = end == std::string_view::npos ? dictionary.size() : end + 1;
    const std::string_view line = dictionary.substr(at, end - at);
    const auto offset = static_cast<uint32_t>(at);
    at = end;
    if (header_lines > 0) {
      --header_lines;
    } else if (static_cast<uint8_t>(line[0]) > 0xA0) {
      each(offset, line);
    }
  }
}

/// The lines ForEachEntryLine calls for.
long CountEntryLines(std::string_view dictionary);

/// The frequency file of `dictionary` (its GB2312 bytes) from `list`:
/// UTF-8 lines "word count [tag]" (python3-jieba's dict.txt), converted to
/// GB2312 with iconv; words it cannot convert are passed over. Each entry
/// line (past the two header lines, first byte above 0xA0) whose headword
/// the list counts gets that count's class; a line whose reading starts
/// with a capital (a name) gets a quarter of it when the headword has a
/// line of a lower-case reading too, so that the common word of the
/// characters ranks before the name; another common line than the
/// headword's main reading (its common line of most senses) a sixteenth,
/// for the list counts the characters, not their readings. `word_limit`: the forward index's,
/// 0 when not known. Ends the command (status 2) on a list that is no
/// such text.
std::string MakeFrequencyFile(std::string_view dictionary, std::string_view list, int word_limit,
                              FrequencyCounts& counts);

}  // namespace dix::lookix
