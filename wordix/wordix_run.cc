#include "wordix/wordix_run.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/arguments.h"
#include "common/builder_run.h"
#include "common/builder_values.h"
#include "common/dictionary.h"
#include "common/index_output.h"
#include "common/messages.h"
#include "common/program.h"
#include "wordix/keywords.h"

namespace dix {
namespace {

// ASCII capitals to lower case, every other byte as it is; branch-free so
// that the compiler can do many bytes at a time.
void LowerCase(char* text, int length) {
  for (int i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    text[i] = static_cast<char>(c | (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
  }
}

}  // namespace

int RunWordix(int argc, const char* const* argv, FileSystem& fs, BlockAllocator& allocator,
              Console& console) {
  const BuilderValues& values = kForwardBuilder;
  return RunProgram(console, [&] {
    const std::string dictionary_path = argc > 1 ? argv[1] : kDefaultDictionary;
    const std::string index_path = argc > 2 ? argv[2] : values.default_index;
    int word_limit = 2;
    if (argc > 3) word_limit = std::max<int>(ParseShort(argv[3]), 1);
    std::optional<int> report_above;
    if (argc > 4) report_above = std::max<int>(ParseShort(argv[4]), 100);

    Dictionary dictionary(fs, dictionary_path, values);
    console.Print(msg::kForwardBanner, values.name, index_path, dictionary_path, word_limit);

    BuilderRun run(values, fs, allocator, console, false);
    run.store().set_report_above(report_above);
    std::vector<std::string_view> keywords;
    dictionary.Scan(console, run.counters(), [&](char* text, int length, int32_t offset) {
      LowerCase(text, length);
      if (static_cast<unsigned char>(text[0]) <= 0xA0) return;
      ExtractKeywords(text, static_cast<int>(std::strlen(text)), word_limit, keywords);
      for (std::string_view keyword : keywords) {
        run.store().Offer(keyword, offset, WordHash(keyword, kWordKeys));
        ++run.counters().entries;
      }
    });

    IndexOutput index(fs, index_path, values);
    run.WriteIndex(index, nullptr);
  });
}

}  // namespace dix
