// Work run beside the caller's, on a thread of its own, so that the parts
// of a job that do not wait for each other (LOOKIXD's opening of a set,
// the tables of a reader that holds its dictionary) share the machine's
// cores. What the work throws is thrown again by Join, on the caller's
// thread, where it ends the job as it would have there. No thread to be
// had (a process limit, or no room for its stack) is a want of memory:
// under a limit of address space there is no room either for the caller's
// stack to grow by what the work takes (a crash, not an error).
#pragma once

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace dix {

class Beside {
 public:
  explicit Beside(std::function<void()> work) : work_(std::move(work)) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      thrown_ = std::make_exception_ptr(std::bad_alloc());
    }
  }
  /// Waits for the work; what it threw is dropped (Join was not reached).
  ~Beside() {
    if (thread_.joinable()) thread_.join();
  }
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;

  /// Waits for the work and throws what it threw.
  void Join() {
    if (thread_.joinable()) thread_.join();
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  }

 private:
  void Run() {
    try {
      work_();
    } catch (...) {
      thrown_ = std::current_exception();
    }
  }

  std::function<void()> work_;
  std::exception_ptr thrown_;
  std::thread thread_;
};

/// Waits for every one of `works` (pointers to Beside), then throws what
/// one threw: a want of memory before any other failure, else the first
/// in their order.
template <class Works>
void JoinEvery(const Works& works) {
  bool no_memory = false;
  std::exception_ptr first;
  for (const auto& work : works) {
    try {
      work->Join();
    } catch (const std::bad_alloc&) {
      no_memory = true;
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (no_memory) throw std::bad_alloc();
  if (first) std::rethrow_exception(first);
}

inline void JoinAll(std::initializer_list<Beside*> works) {
  JoinEvery(works);
}

/// Calls `work(part)` for each of `parts` parts at once: the first on the
/// caller's thread, the others beside it. Throws what a part threw once
/// every part has ended: a want of memory first, then the caller's part's
/// failure, then the first of the others'.
template <class Work>
void EachPartAtOnce(size_t parts, const Work& work) {
  std::vector<std::unique_ptr<Beside>> others;
  others.reserve(parts);
  std::exception_ptr own;
  try {
    for (size_t i = 1; i < parts; ++i) {
      others.push_back(std::make_unique<Beside>([&work, i] { work(i); }));
    }
    if (parts > 0) work(size_t{0});
  } catch (...) {
    own = std::current_exception();
  }
  try {
    JoinEvery(others);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    if (!own) throw;
  }
  if (own) std::rethrow_exception(own);
}

}  // namespace dix
