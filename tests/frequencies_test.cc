// The frequency file's lookup by line offset, on a dictionary of many lines
// per bucket, whose lines are not spread evenly: every line finds its own
// record, and offsets that start no line with a record find none.
#include "reader/frequencies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/iconv_converter.h"
#include "base/memory_file.h"
#include "index_format/frequency_layout.h"
#include "lookix/frequency_file.h"
#include "reader/dixread.h"

namespace dix::reader {
namespace {

TEST(FrequenciesTest, EveryLineFindsItsOwnRecordAndNoOtherOffsetDoes) {
  // Three buckets' worth of lines: short ones, then long ones, then short.
  std::string dictionary = "# header\n# licence\n";
  std::string list;
  std::vector<std::pair<uint32_t, std::string>> lines;  // offset, headword (GB2312)
  for (int i = 0; i < 9000; ++i) {
    const int lead = 0xB0 + i / 94 % 39, trail = 0xA1 + i % 94;
    std::string head = {static_cast<char>(lead), static_cast<char>(trail),
                        static_cast<char>(0xB0 + i / 3760), static_cast<char>(0xA1 + i % 7)};
    lines.emplace_back(static_cast<uint32_t>(dictionary.size()), head);
    const size_t padding = i > 3000 && i < 4000 ? 300 : 5;
    dictionary += head + " [a1] /" + std::string(padding, 'x') + "/\n";
  }
  // Every third headword is listed, with a count of its own.
  std::vector<int> expected(lines.size(), 0);
  std::string utf8;
  for (size_t i = 0; i < lines.size(); i += 3) {
    utf8.clear();
    ASSERT_TRUE(IconvConverter("UTF-8", "GB2312").Append(lines[i].second, utf8));
    list += utf8 + " " + std::to_string(i + 2) + " n\n";
    expected[i] = FrequencyClass(i + 2);
  }
  lookix::FrequencyCounts counts;
  auto bytes =
      std::make_shared<const std::string>(lookix::MakeFrequencyFile(dictionary, list, 0, counts));
  ASSERT_GT(dictionary.size(), 3u << kFrequencyBucketShift);
  std::unique_ptr<ReadableFile> file = ReadableBytes(bytes);
  std::unique_ptr<Frequencies> f;
  ASSERT_EQ(Frequencies::Load(*file, "F", static_cast<uint32_t>(dictionary.size()), f).code,
            DIX_OK);
  EXPECT_EQ(f->Misfit(dictionary, "D"), "");
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto [offset, head] = lines[i];
    ASSERT_EQ(f->Of(offset, head), expected[i]) << i;
    ASSERT_EQ(f->Of(offset + 1, head), 0) << i;
    // The record of another headword says it does not fit.
    if (expected[i] != 0) {
      EXPECT_EQ(f->Of(offset, lines[i + 1].second) == Frequencies::kMismatch,
                HeadwordCheck(lines[i + 1].second) != HeadwordCheck(head));
    }
  }
}

}  // namespace
}  // namespace dix::reader
