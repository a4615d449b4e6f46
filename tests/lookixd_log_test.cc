// The server's rate-limited log, on a clock the test moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookixd/log.h"

namespace dix::lookixd {
namespace {

using std::chrono::seconds;

// Tests move now_ by hand, so elapsed times are exact and nothing sleeps.
class RateLimitedLogTest : public ::testing::Test {
 protected:
  // Both callbacks reach now_ and written_ through this at call time. Those members are declared
  // after log_, so they are constructed later and destroyed earlier; log_ must call neither
  // callback during its own construction or destruction.
  RateLimitedLog log_{[this](std::string_view line) { written_.emplace_back(line); },
                      [this] { return now_; }};
  RateLimitedLog::Clock::time_point now_{};
  std::vector<std::string> written_;
};

TEST_F(RateLimitedLogTest, ABurstCostsOneLineAndItsCount) {
  // Alike: the same apart from the numbers.
  for (int i = 0; i < 12346; ++i) {
    log_.Write("LOOKIXD: query failed: Error reading file NUVRA.DIC at " + std::to_string(i) +
               "\n");
    // Runs for i = 0, 1000, ... 12000, so the burst spans 13 ms: time passes, but far less than
    // the interval.
    if (i % 1000 == 0) now_ += std::chrono::milliseconds(1);
  }
  EXPECT_EQ(written_,
            std::vector<std::string>{"LOOKIXD: query failed: Error reading file NUVRA.DIC at 0\n"});
  // The clock now stands 10.013 s past the first line, which the summary gives as 10 s. Of 12346
  // writes one was written, leaving 12345 to count.
  now_ += seconds(10);
  // No Flush here: this Write itself puts out the pending count, ahead of its own line.
  log_.Write("LOOKIXD: query failed: Error reading file NUVRA.DIC at 7\n");
  EXPECT_EQ(written_, (std::vector<std::string>{
                          "LOOKIXD: query failed: Error reading file NUVRA.DIC at 0\n",
                          "LOOKIXD: ... 12 345 more like this in 10 s\n",
                          "LOOKIXD: query failed: Error reading file NUVRA.DIC at 7\n",
                      }));
}

TEST_F(RateLimitedLogTest, LinesOfOtherKindsAreWrittenEachInItsOwnInterval) {
  log_.Write("LOOKIXD: query failed: Error reading file NUVRA.DIC\n");
  log_.Write("LOOKIXD: query failed: Error reading file OTHER.DIC\n");
  log_.Write("LOOKIXD: refused a client from 127.0.0.1: 5 clients already\n");
  // Differs from the line before only in digits, so it is held back; NUVRA and OTHER differ in
  // letters and count as two kinds.
  log_.Write("LOOKIXD: refused a client from 127.0.0.2: 6 clients already\n");
  // Held back although other kinds came between, since the clock has not moved.
  log_.Write("LOOKIXD: query failed: Error reading file OTHER.DIC\n");
  EXPECT_EQ(written_, (std::vector<std::string>{
                          "LOOKIXD: query failed: Error reading file NUVRA.DIC\n",
                          "LOOKIXD: query failed: Error reading file OTHER.DIC\n",
                          "LOOKIXD: refused a client from 127.0.0.1: 5 clients already\n",
                      }));
}

TEST_F(RateLimitedLogTest, FlushWritesTheCountsOfPassedIntervalsOrAllAtTheEnd) {
  struct Case {
    const char* name;
    // The first write goes straight out, so a summary counts repeats - 1.
    int repeats;
    seconds wait;
    bool all;
    std::vector<std::string> after_flush;
  };
  const std::string line = "LOOKIXD: query failed: Error reading file NUVRA.DIC\n";
  const Case cases[] = {
      {"interval passed", 3, seconds(12), false, {line, "LOOKIXD: ... 2 more like this in 12 s\n"}},
      {"interval not passed", 3, seconds(3), false, {line}},
      {"at the end", 3, seconds(3), true, {line, "LOOKIXD: ... 2 more like this in 3 s\n"}},
      {"nothing left out", 1, seconds(12), true, {line}},
  };
  for (const Case& c : cases) {
    // A new log for each case keeps held-back counts from carrying over; now_ runs on, as only
    // differences matter.
    RateLimitedLog log([this](std::string_view text) { written_.emplace_back(text); },
                       [this] { return now_; });
    written_.clear();
    for (int i = 0; i < c.repeats; ++i) log.Write(line);
    now_ += c.wait;
    log.Flush(c.all);
    EXPECT_EQ(written_, c.after_flush) << c.name;
  }
}

}  // namespace
}  // namespace dix::lookixd
