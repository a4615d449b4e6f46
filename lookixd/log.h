// Log lines on standard error, each written whole with one system call so
// that lines from different threads never mix; and lines that may come
// once per query or per client, limited so that a flood of them (a damaged
// file under load, say) costs one line and a count per interval.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dix::lookixd {

/// Writes `line` (which ends in its own line feed) to standard error.
void Log(std::string_view line);

/// Lines that are alike -- the same text apart from its numbers -- are
/// written once per interval: the first is written, the rest are counted,
/// and the count is written (kMoreLikeThis) when the interval has passed,
/// with the next such line or at the next Flush. Thread-safe.
class RateLimitedLog {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kInterval{10};

  /// Writes through `write` (Log by default), reading the time from `now`.
  explicit RateLimitedLog(std::function<void(std::string_view)> write = Log,
                          std::function<Clock::time_point()> now = Clock::now);

  void Write(std::string_view line);
  /// Writes the counts of the intervals that have passed (all of them when
  /// `all`, as when the server stops).
  void Flush(bool all = false);

 private:
  struct Burst {
    Clock::time_point start;
    long left_out = 0;
  };
  void Report(const Burst& burst, Clock::time_point now);

  std::function<void(std::string_view)> write_;
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::unordered_map<std::string, Burst> bursts_;
};

/// The server's rate-limited log, over Log.
void LogLimited(std::string_view line);
/// Flush of the server's rate-limited log.
void FlushLimitedLog(bool all = false);

}  // namespace dix::lookixd
