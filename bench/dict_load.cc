// A bounded load generator for DICT servers, on loopback:
//   dict_load persistent PORT CONNECTIONS SECONDS WORDS DATABASE
//       CONNECTIONS clients, each sending DEFINE after DEFINE on one connection
//   dict_load reconnect PORT CONNECTIONS SECONDS WORDS DATABASE
//       CONNECTIONS clients, each with a new connection per DEFINE (and QUIT),
//       as the dict client is used
//   dict_load hold PORT CONNECTIONS SECONDS WORDS DATABASE
//       opens CONNECTIONS connections at once, holds them SECONDS (printing
//       "held N" on standard error when all are open), then sends one DEFINE
//       on each and checks its answer
// WORDS is a file of one query word per line, taken in turn. Prints one line:
//   queries=N errors=N nomatch=N seconds=S qps=Q p50_us=N p99_us=N max_us=N
// An error is a refused or broken connection or an answer that is neither a
// definition nor 552. It runs SECONDS (at most 120) and never more than
// SECONDS + 60 in all; the exit status is 0 when there was no error.
#include <algorithm>
#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Mode { kPersistent, kReconnect, kHold };

/// Reads a server's lines and says when an answer is complete.
class AnswerParser {
 public:
  enum Result { kMore, kDefinition, kNoMatch, kOther };

  /// Takes one line (without CR LF).
  Result Line(const std::string& line) {
    if (in_body_) {
      if (line == ".") in_body_ = false;
      return kMore;
    }
    if (line.size() < 3) return kOther;
    const int code = std::atoi(line.substr(0, 3).c_str());
    if (code == 151) in_body_ = true;
    if (code == 150 || code == 151) return kMore;
    if (code == 250) return kDefinition;
    if (code == 552) return kNoMatch;
    return kOther;
  }

 private:
  bool in_body_ = false;
};

struct Totals {
  std::mutex mutex;
  std::vector<uint32_t> latencies_us;
  long queries = 0;
  long errors = 0;
  long nomatch = 0;
  std::atomic<long> unfinished{0};  ///< clients neither done nor failed
};

struct Settings {
  Mode mode;
  asio::ip::tcp::endpoint server;
  int connections;
  int seconds;
  std::vector<std::string> words;
  std::string database;
};

class Client : public std::enable_shared_from_this<Client> {
 public:
  Client(asio::io_context& context, const Settings& settings, Totals& totals, size_t first_word,
         Clock::time_point end)
      : context_(context),
        settings_(settings),
        totals_(totals),
        socket_(context),
        word_(first_word),
        end_(end) {}

  void Start() { Connect(); }

  /// Hold mode: send the one query after the hold.
  void QueryNow() {
    if (!socket_.is_open()) return;
    Send();
  }

  bool open() const { return connected_; }

 private:
  void Connect() {
    started_ = Clock::now();
    banner_seen_ = false;
    socket_ = asio::ip::tcp::socket(context_);
    socket_.async_connect(settings_.server, [self = shared_from_this()](std::error_code error) {
      if (error) return self->Fail();
      self->socket_.set_option(asio::ip::tcp::no_delay(true));
      self->Read();
    });
  }

  void Send() {
    if (settings_.mode != Mode::kReconnect) started_ = Clock::now();
    const std::string& word = settings_.words[word_ % settings_.words.size()];
    word_ += 7919;  // a prime stride: clients walk the list at different places
    request_ = "DEFINE " + settings_.database + " \"" + word + "\"\r\n";
    if (settings_.mode == Mode::kReconnect) request_ += "QUIT\r\n";
    asio::async_write(socket_, asio::buffer(request_),
                      [self = shared_from_this()](std::error_code error, size_t) {
                        if (error) self->Fail();
                      });
  }

  void Read() {
    socket_.async_read_some(asio::buffer(buffer_, sizeof buffer_),
                            [self = shared_from_this()](std::error_code error, size_t count) {
                              if (error) return self->Fail();
                              self->Take(count);
                            });
  }

  void Take(size_t count) {
    pending_.append(buffer_, count);
    size_t at = 0;
    size_t end;
    while ((end = pending_.find("\r\n", at)) != std::string::npos) {
      const std::string line = pending_.substr(at, end - at);
      at = end + 2;
      if (!banner_seen_) {
        if (line.compare(0, 4, "220 ") != 0) return Fail();
        banner_seen_ = true;
        connected_ = true;
        if (settings_.mode != Mode::kHold) Send();
        continue;
      }
      const AnswerParser::Result result = parser_.Line(line);
      if (result == AnswerParser::kMore) continue;
      if (result == AnswerParser::kOther && line.compare(0, 4, "221 ") == 0) continue;
      Record(result);
      if (settings_.mode == Mode::kHold) return Finish();
      if (Clock::now() >= end_) return Finish();
      if (settings_.mode == Mode::kReconnect) {
        // Closed with a reset, so that thousands of closed connections a
        // second do not use up the ports in TIME_WAIT.
        pending_.clear();
        std::error_code ignored;
        socket_.set_option(asio::socket_base::linger(true, 0), ignored);
        socket_.close(ignored);
        return Connect();
      }
      Send();
    }
    pending_.erase(0, at);
    Read();
  }

  void Record(AnswerParser::Result result) {
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_).count();
    std::lock_guard<std::mutex> lock(totals_.mutex);
    ++totals_.queries;
    if (result == AnswerParser::kNoMatch) ++totals_.nomatch;
    if (result == AnswerParser::kOther) ++totals_.errors;
    totals_.latencies_us.push_back(static_cast<uint32_t>(std::min<long long>(us, UINT32_MAX)));
  }

  void Fail() {
    {
      std::lock_guard<std::mutex> lock(totals_.mutex);
      ++totals_.errors;
    }
    Finish();
  }

  void Finish() {
    std::error_code ignored;
    socket_.close(ignored);
    if (!finished_) totals_.unfinished.fetch_sub(1);
    finished_ = true;
  }

  asio::io_context& context_;
  const Settings& settings_;
  Totals& totals_;
  asio::ip::tcp::socket socket_;
  size_t word_;
  Clock::time_point end_;
  Clock::time_point started_;
  AnswerParser parser_;
  std::string request_;
  std::string pending_;
  char buffer_[16 * 1024];
  bool banner_seen_ = false;
  bool connected_ = false;
  bool finished_ = false;
};

int Usage() {
  std::fprintf(stderr,
               "usage: dict_load persistent|reconnect|hold PORT CONNECTIONS SECONDS WORDS "
               "DATABASE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) return Usage();
  Settings settings;
  const std::string mode = argv[1];
  if (mode == "persistent") {
    settings.mode = Mode::kPersistent;
  } else if (mode == "reconnect") {
    settings.mode = Mode::kReconnect;
  } else if (mode == "hold") {
    settings.mode = Mode::kHold;
  } else {
    return Usage();
  }
  const int port = std::atoi(argv[2]);
  settings.connections = std::atoi(argv[3]);
  settings.seconds = std::atoi(argv[4]);
  if (port <= 0 || port > 65535 || settings.connections < 1 || settings.connections > 5000 ||
      settings.seconds < 1 || settings.seconds > 120) {
    return Usage();
  }
  settings.server =
      asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port));
  std::ifstream words(argv[5]);
  for (std::string word; std::getline(words, word);) {
    if (!word.empty()) settings.words.push_back(word);
  }
  if (settings.words.empty()) return Usage();
  settings.database = argv[6];

  // The whole run is bounded, whatever the server does.
  std::thread([limit = settings.seconds + 60] {
    std::this_thread::sleep_for(std::chrono::seconds(limit));
    std::fprintf(stderr, "dict_load: gave up after %d seconds\n", limit);
    std::_Exit(3);
  }).detach();

  Totals totals;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u,
                                      static_cast<unsigned>(std::min(settings.connections, 8)));
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  for (unsigned i = 0; i < threads; ++i) contexts.push_back(std::make_unique<asio::io_context>(1));
  const auto start = Clock::now();
  const auto end = settings.mode == Mode::kHold ? Clock::time_point::max()
                                                : start + std::chrono::seconds(settings.seconds);
  std::vector<std::shared_ptr<Client>> clients;
  for (int i = 0; i < settings.connections; ++i) {
    clients.push_back(std::make_shared<Client>(*contexts[i % threads], settings, totals,
                                               static_cast<size_t>(i) * 131, end));
    clients.back()->Start();
  }
  totals.unfinished = settings.connections;
  std::vector<std::thread> runners;
  std::vector<std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>>> guards;
  for (auto& context : contexts) {
    guards.push_back(std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(
        context->get_executor()));
    runners.emplace_back([&context] { context->run(); });
  }
  // Clients still waiting this long after the end count as errors.
  auto wait_for_clients = [&](Clock::time_point deadline) {
    while (totals.unfinished.load() > 0 && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  if (settings.mode == Mode::kHold) {
    const auto open_deadline = Clock::now() + std::chrono::seconds(30);
    int open = 0;
    while (Clock::now() < open_deadline) {
      open = 0;
      for (auto& client : clients) open += client->open() ? 1 : 0;
      if (open == settings.connections || totals.unfinished.load() < settings.connections) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "held %d\n", open);
    std::this_thread::sleep_for(std::chrono::seconds(settings.seconds));
    for (size_t i = 0; i < clients.size(); ++i) {
      asio::post(*contexts[i % threads], [client = clients[i]] { client->QueryNow(); });
    }
    wait_for_clients(Clock::now() + std::chrono::seconds(20));
  } else {
    wait_for_clients(end + std::chrono::seconds(10));
  }
  for (auto& context : contexts) context->stop();
  for (auto& runner : runners) runner.join();
  totals.errors += totals.unfinished.load();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<uint32_t>& latencies = totals.latencies_us;
  std::sort(latencies.begin(), latencies.end());
  auto percentile = [&](double p) -> uint32_t {
    if (latencies.empty()) return 0;
    return latencies[std::min(latencies.size() - 1, static_cast<size_t>(p * latencies.size()))];
  };
  std::printf(
      "queries=%ld errors=%ld nomatch=%ld seconds=%.3f qps=%.0f p50_us=%u p99_us=%u "
      "max_us=%u\n",
      totals.queries, totals.errors, totals.nomatch, seconds,
      settings.mode == Mode::kHold ? 0.0 : totals.queries / seconds, percentile(0.5),
      percentile(0.99), latencies.empty() ? 0u : latencies.back());
  return totals.errors == 0 ? 0 : 1;
}
