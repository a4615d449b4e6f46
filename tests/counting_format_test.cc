#include "base/counting_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/format.h"
#include "base/messages.h"

namespace dix {
namespace {

std::string Counted(CountingFormat& format, long long a, long long b) {
  std::string out(format.bound(), '?');
  char* end = format.Write(out.data(), a, b);
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

// Every line of a sequence is what the general formatter prints, however the
// numbers move from one line to the next: small steps across a power of ten,
// standing still, large jumps, going back, negative values, past 32 bits.
TEST(CountingFormatTest, EveryLineMatchesTheGeneralFormatter) {
  std::vector<std::pair<long long, long long>> steps;
  for (long long i = 0; i < 1200; ++i) steps.push_back({i * 7 / 3, i});
  const std::pair<long long, long long> jumps[] = {{99999, 9},
                                                   {100000, 9},
                                                   {100000, 10},
                                                   {5, 10},
                                                   {5, 10},
                                                   {-1, 11},
                                                   {-1, 12},
                                                   {0, -2147483648LL},
                                                   {4294967295LL, 13},
                                                   {4294967296LL, 14},
                                                   {9999999999LL, 15},
                                                   {10000000009LL, 99},
                                                   {123, 2147483647},
                                                   {124, 1000},
                                                   {1099, 1009},
                                                   {1100, 10099},
                                                   // back within the last digit, and past it
                                                   {1097, 10095},
                                                   {1090, 10089},
                                                   // carries into a 9 and past two digits
                                                   {1099, 10191},
                                                   {1105, 10200},
                                                   {1200, 10219},
                                                   // a sign changes the digits' place
                                                   {-5, 4},
                                                   {-4, 5},
                                                   {3, -6}};
  steps.insert(steps.end(), std::begin(jumps), std::end(jumps));
  const char* formats[] = {
      msg::kProgress, msg::kJoinProgress, msg::kSpillProgress, "%03d|%X|%%|%5ld",
      "%d%d",         "no numbers here"};
  for (const char* f : formats) {
    CountingFormat format(f);
    for (auto [a, b] : steps) {
      ASSERT_EQ(Counted(format, a, b), Format(f, a, b)) << f << " " << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace dix
