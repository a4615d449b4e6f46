#include "lookixd/log.h"

#include <unistd.h>

#include <cctype>

#include "base/format.h"
#include "lookixd/lookixd_messages.h"

namespace dix::lookixd {
namespace {

/// Beyond this many kinds of line at once, the oldest bursts are reported
/// and forgotten, so that the table stays small whatever the lines.
constexpr size_t kMostKinds = 256;

/// What lines that are alike share: the text with each run of digits as
/// one "#".
std::string Kind(std::string_view line) {
  std::string kind;
  kind.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(line[i]))) {
      while (i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]))) ++i;
      kind.push_back('#');
    } else {
      kind.push_back(line[i]);
    }
  }
  return kind;
}

/// `count` with its thousands apart: "12 345".
std::string Grouped(long count) {
  const std::string digits = std::to_string(count);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(' ');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace

void Log(std::string_view line) {
  while (!line.empty()) {
    const ssize_t written = write(2, line.data(), line.size());
    if (written <= 0) return;  // the log is not worth failing a client over
    line.remove_prefix(static_cast<size_t>(written));
  }
}

RateLimitedLog::RateLimitedLog(std::function<void(std::string_view)> write,
                               std::function<Clock::time_point()> now)
    : write_(std::move(write)), now_(std::move(now)) {}

void RateLimitedLog::Report(const Burst& burst, Clock::time_point now) {
  if (burst.left_out == 0) return;
  const long seconds = static_cast<long>(
      std::chrono::duration_cast<std::chrono::seconds>(now - burst.start).count());
  write_(Format(msg::kMoreLikeThis, Grouped(burst.left_out), std::max(seconds, 1L)));
}

void RateLimitedLog::Write(std::string_view line) {
  std::string kind = Kind(line);
  std::lock_guard<std::mutex> lock(mutex_);
  const Clock::time_point now = now_();
  auto found = bursts_.find(kind);
  if (found != bursts_.end()) {
    Burst& burst = found->second;
    if (now - burst.start < kInterval) {
      ++burst.left_out;
      return;
    }
    Report(burst, now);
    burst = Burst{now, 0};
    write_(line);
    return;
  }
  if (bursts_.size() >= kMostKinds) {
    for (const auto& [name, burst] : bursts_) Report(burst, now);
    bursts_.clear();
  }
  bursts_.emplace(std::move(kind), Burst{now, 0});
  write_(line);
}

void RateLimitedLog::Flush(bool all) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Clock::time_point now = now_();
  for (auto it = bursts_.begin(); it != bursts_.end();) {
    if (all || now - it->second.start >= kInterval) {
      Report(it->second, now);
      it = bursts_.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {

RateLimitedLog& ServerLog() {
  static RateLimitedLog log;
  return log;
}

}  // namespace

void LogLimited(std::string_view line) {
  ServerLog().Write(line);
}

void FlushLimitedLog(bool all) {
  ServerLog().Flush(all);
}

}  // namespace dix::lookixd
