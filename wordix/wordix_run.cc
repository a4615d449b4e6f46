/*
 * Turns a command line into a forward index. RunWordix fills the settings inside a callback that
 * RunBuilderCommand is given, and BuildForwardIndex does the work. One scan of the dictionary
 * extracts keywords from each accepted line and offers them, with the line's offset, to the run's
 * store. The index is written from that store only after the scan ends.
 */
#include "wordix/wordix_run.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "base/arguments.h"
#include "base/atomic_output.h"
#include "base/messages.h"
#include "builder/builder_run.h"
#include "builder/builder_values.h"
#include "builder/dictionary.h"
#include "builder/dictionary_guard.h"
#include "builder/headword_encoding.h"
#include "builder/help_request.h"
#include "index_format/entry_lines.h"
#include "index_format/keywords.h"

namespace dix {

static_assert(NamesDefaultWordLimit(msg::kForwardUsage));
int RunWordix(int argc, const char* const* argv, FileSystem& fs, BlockAllocator& allocator,
              Console& console, Console& errors) {
  // Missing arguments keep their defaults; parsed numbers are raised to a floor, so a word limit
  // of 0 becomes 1 and a report threshold of 5 becomes 100.
  const auto build = [&] {
    ForwardSettings settings;
    if (argc > 1) settings.dictionary = argv[1];
    if (argc > 2) settings.index = argv[2];
    if (argc > 3) settings.word_limit = std::max<int>(ParseShort(argv[3]), 1);
    if (argc > 4) settings.report_above = std::max<int>(ParseShort(argv[4]), 100);
    BuildForwardIndex(settings, fs, allocator, console);
  };
  return RunBuilderCommand(argc, argv, kForwardBuilder.name, msg::kForwardUsage, console, errors,
                           build);
}

void BuildForwardIndex(const ForwardSettings& settings, FileSystem& fs, BlockAllocator& allocator,
                       Console& console) {
  const BuilderValues& values = kForwardBuilder;
  const int word_limit = settings.word_limit;
  Dictionary dictionary =
      OpenGuardedDictionary(fs, settings.dictionary, settings.index, values, console);
  console.Print(msg::kForwardBanner, values.name, settings.index, settings.dictionary, word_limit);

  BuilderRun run(values, fs, allocator, console, false);
  run.store().set_report_above(settings.report_above);
  KeywordList keywords;
  HeadwordEncoding encoding;
  dictionary.Scan(console, run.counters(), [&](char* text, int length, int32_t offset) {
    // The cast keeps bytes of 0x80 and above from turning negative where char is signed.
    if (!IsForwardEntry(static_cast<uint8_t>(text[0]))) return;
    encoding.Entry(text, offset);
    keywords.Extract(text, length, word_limit, values.line_buffer + kLineSlack);
    for (const Keyword& keyword : keywords) {
      run.store().Offer(keyword.word, offset, keyword.key);
      // Counts keywords, not lines: a line yielding three keywords adds 3.
      ++run.counters().entries;
    }
  });

  encoding.Warn(console, values.name, settings.dictionary);
  // Created after the scan, so a Failure thrown while scanning leaves before any output object
  // exists.
  AtomicOutput index(fs, settings.index, values.name);
  run.WriteIndex(index, nullptr);
}

}  // namespace dix
