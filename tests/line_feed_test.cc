// The line feed masks, each way they are made, against a plain look at every
// byte: a feed at every place, none, all, and bytes that differ from a feed
// in one bit, which a lane trick could take for one.
#include "base/line_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dix {
namespace {

using Mask = uint64_t (*)(const char*);

struct Way {
  const char* name;
  Mask mask;
};

const Way kWays[] = {
    {"portable", FeedMaskPortable},
#if defined(__SSE2__)
    {"sse2", FeedMaskSse2},
#endif
    {"chosen", FeedMask},
};

uint64_t Plain(const std::vector<char>& block) {
  uint64_t mask = 0;
  for (size_t i = 0; i < kFeedBlock; ++i) {
    if (block[i] == '\n') mask |= uint64_t{1} << i;
  }
  return mask;
}

TEST(LineFeedTest, MasksAsAPlainLookAtEveryByte) {
  // Fillers: plain text, bytes one bit from a feed, NUL and high bytes.
  const char fillers[] = {'a', '\x0b', '\x08', '\x8a', '\x1a', '\0', '\xff', '\x0e'};
  std::vector<std::vector<char>> blocks;
  for (char filler : fillers) {
    std::vector<char> none(kFeedBlock, filler);
    blocks.push_back(none);
    for (size_t at = 0; at < kFeedBlock; ++at) {
      std::vector<char> one = none;
      one[at] = '\n';
      blocks.push_back(one);
      // Feeds side by side and a lane apart.
      if (at + 1 < kFeedBlock) one[at + 1] = '\n';
      if (at + 9 < kFeedBlock) one[at + 9] = '\n';
      blocks.push_back(one);
    }
  }
  blocks.emplace_back(kFeedBlock, '\n');
  unsigned state = 1;
  for (int n = 0; n < 200; ++n) {  // feeds among random bytes
    std::vector<char> block(kFeedBlock);
    for (char& c : block) {
      state = state * 1103515245u + 12345u;
      c = (state >> 16) % 5 == 0 ? '\n' : static_cast<char>(state >> 8);
    }
    blocks.push_back(block);
  }
  for (const std::vector<char>& block : blocks) {
    for (const Way& way : kWays) {
      // The block alone in its buffer: AddressSanitizer sees a read past it.
      ASSERT_EQ(way.mask(block.data()), Plain(block))
          << way.name << ": " << std::string(block.begin(), block.end());
    }
  }
}

}  // namespace
}  // namespace dix
