// The search for a line's feed, each way it is made, against a plain search:
// every length across the block sizes, the feed at every place or nowhere,
// and bytes that differ from a feed in one bit, which a lane trick could
// take for one.
#include "common/line_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dix {
namespace {

using Search = size_t (*)(const char*, size_t);

struct Way {
  const char* name;
  Search search;
};

const Way kWays[] = {
    {"portable", FindLineFeedPortable},
#if defined(__SSE2__)
    {"sse2", FindLineFeedSse2},
#endif
    {"chosen", FindLineFeed},
};

size_t Plain(const std::string& bytes, size_t n) {
  return static_cast<size_t>(std::find(bytes.begin(), bytes.begin() + static_cast<long>(n), '\n') -
                             bytes.begin());
}

/// Searches the first `n` bytes of `bytes` in a buffer that ends where the
/// search may stop reading, so that AddressSanitizer sees a read past it.
size_t InTightBuffer(Search search, const std::string& bytes, size_t n) {
  std::vector<char> buffer(n + kLineFeedOverread);
  std::copy(bytes.begin(), bytes.begin() + static_cast<long>(std::min(bytes.size(), buffer.size())),
            buffer.begin());
  return search(buffer.data(), n);
}

TEST(LineFeedTest, FindsTheFirstFeedAsAPlainSearchDoes) {
  // Fillers: plain text, bytes one bit from a feed, and high bytes.
  const std::string fillers[] = {"a", "\x0b", "\x08", "\x8a", "\x1a", {"\0", 1}, "\xff\x0b\x8a"};
  for (const std::string& filler : fillers) {
    for (size_t n = 0; n <= 80; ++n) {
      // No feed in the bytes searched; one just past them must not count.
      for (size_t feed = 0; feed <= n + kLineFeedOverread; ++feed) {
        std::string bytes;
        while (bytes.size() < n + kLineFeedOverread) bytes += filler;
        bytes.resize(n + kLineFeedOverread);
        if (feed < bytes.size()) bytes[feed] = '\n';
        // A second feed after the first must not hide it.
        if (feed + 3 < bytes.size()) bytes[feed + 3] = '\n';
        for (const Way& way : kWays) {
          ASSERT_EQ(InTightBuffer(way.search, bytes, n), Plain(bytes, n))
              << way.name << ", " << n << " bytes, feed at " << feed << ", filler "
              << static_cast<int>(static_cast<unsigned char>(filler[0]));
        }
      }
    }
  }
}

}  // namespace
}  // namespace dix
