/*
 * Turns a HANZIX command line into a reverse index with one scan of the dictionary. RunHanzix
 * hands the build to RunBuilderCommand as a callback; BuildReverseIndex passes each entry line to
 * both the encoding check and the indexer. The indexer posts into the run's store and shares its
 * counters, so after the scan only the first-entry table needs completing before the index is
 * written.
 */
#include "hanzix/hanzix_run.h"

#include <memory>
#include <string>

#include "base/atomic_output.h"
#include "base/messages.h"
#include "builder/builder_run.h"
#include "builder/builder_values.h"
#include "builder/dictionary.h"
#include "builder/dictionary_guard.h"
#include "builder/headword_encoding.h"
#include "builder/help_request.h"
#include "hanzix/headword_indexer.h"
#include "index_format/entry_lines.h"

namespace dix {

int RunHanzix(int argc, const char* const* argv, FileSystem& fs, BlockAllocator& allocator,
              Console& console, Console& errors) {
  // The arguments are copied inside the callback, so a string that cannot get memory throws within
  // RunBuilderCommand, not ahead of it.
  const auto build = [&] {
    ReverseSettings settings;
    if (argc > 1) settings.dictionary = argv[1];
    if (argc > 2) settings.index = argv[2];
    // Any third argument turns tracing on, whatever its text.
    settings.verbose = argc > 3;
    BuildReverseIndex(settings, fs, allocator, console);
  };
  return RunBuilderCommand(argc, argv, kReverseBuilder.name, msg::kReverseUsage, console, errors,
                           build);
}

void BuildReverseIndex(const ReverseSettings& settings, FileSystem& fs, BlockAllocator& allocator,
                       Console& console) {
  const BuilderValues& values = kReverseBuilder;
  const bool verbose = settings.verbose;
  Dictionary dictionary =
      OpenGuardedDictionary(fs, settings.dictionary, settings.index, values, console);
  console.Print(msg::kReverseBanner, values.name, settings.index, settings.dictionary);

  BuilderRun run(values, fs, allocator, console, verbose);
  if (verbose) run.store().set_report_above(-1);
  // The table is large; keep it off the stack.
  auto indexer = std::make_unique<HeadwordIndexer>(run.store(), run.counters());
  HeadwordEncoding encoding;
  dictionary.Scan(console, run.counters(), [&](char* text, int /*length*/, int32_t offset) {
    // The first two reads are the dictionary's header, whatever they hold.
    if (run.counters().lines <= kHeaderReads) return;
    // Traced ahead of the entry test, so lines that are no entries show too; the header reads
    // never do.
    if (verbose) console.Print("%s", text);
    if (!IsReverseEntry(static_cast<uint8_t>(text[0]))) return;
    encoding.Entry(text, offset);
    indexer->EntryLine(text, offset);
  });
  // Before the join, which such a dictionary may well end (a list too long).
  encoding.Warn(console, values.name, settings.dictionary);

  if (verbose) console.Print(msg::kAboutToOpen);
  AtomicOutput index(fs, settings.index, values.name);
  // Must precede Fixup: empty slots after the last used one take this length as their value.
  indexer->set_dictionary_length(static_cast<int32_t>(dictionary.position()));
  if (verbose) console.Print(msg::kFileOpened, settings.index);
  indexer->Fixup(console, verbose);
  if (verbose) console.Print(msg::kAboutToWrite);
  run.WriteIndex(index, indexer->first_entries());
}

}  // namespace dix
