#include "fuzz/builder_harness.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/arguments.h"
#include "base/messages.h"
#include "check/dictionary_text.h"
#include "check/index_image.h"
#include "check/memory_file_system.h"
#include "check/slot_checks.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/message_match.h"
#include "fuzz/oracle.h"
#include "tests/budget_allocator.h"

namespace dix::fuzz {
namespace {

constexpr const char* kIndexName = "index";
constexpr size_t kLongestArgument = 12;

// A budget that counts the blocks it refuses: a run that was never refused
// one ran as the program runs with memory to spare.
class CountingBudget : public BlockAllocator {
 public:
  explicit CountingBudget(size_t budget) : budget_(budget) {}
  uint8_t* Allocate(size_t n) override { return Counted(budget_.Allocate(n)); }
  void Release(uint8_t* block, size_t n) override { budget_.Release(block, n); }
  uint8_t* Grow(uint8_t* block, size_t n, size_t new_n) override {
    return Counted(budget_.Grow(block, n, new_n));
  }
  int refused() const { return refused_; }

 private:
  uint8_t* Counted(uint8_t* block) {
    if (block == nullptr) ++refused_;
    return block;
  }

  BudgetAllocator budget_;
  int refused_ = 0;
};

struct Outcome {
  int status;
  std::string output;
  std::optional<std::string> index;  // the index's bytes after a success
};

struct CommandLine {
  std::vector<std::string> args;  // argv[1..]
  std::string index_path;
};

bool IsTemporary(const BuilderValues& values, const std::string& name) {
  for (int i = 0; i < kMaxTemporaryFiles; ++i) {
    if (name == values.temporary_name(i)) return true;
  }
  return false;
}

// The index named on the command line: mostly "index", but also the
// dictionary's own name or that of one of the run's temporary files, which
// the builders refuse.
std::string IndexName(const BuilderValues& values, int choice) {
  if (choice == 5) return kDefaultDictionary;
  if (choice == 6) return values.temporary_name(0);
  if (choice == 7) return values.temporary_name(1);
  return kIndexName;
}

// The builder's positional arguments: dictionary, index, then the two
// numbers or flags; one more is ignored. Most inputs name the dictionary
// and the index alone: HANZIX's trace, which any third argument turns on,
// doubles the cost of a run. The byte's bits 4-6 pick the index's name.
CommandLine PickArguments(const BuilderValues& values, FuzzInput& input) {
  const int positional = values.first_entry_field ? 3 : 4;
  const uint8_t byte = input.Byte();
  const int pick = byte % 16;  // 0, 1, 2 up to 11, then more
  const int count = pick < 2 ? pick : pick < 12 ? 2 : std::min(pick - 9, positional + 1);
  const std::string index = IndexName(values, (byte >> 4) & 7);
  std::string third = input.Text(kLongestArgument);
  std::string fourth = input.Text(kLongestArgument);
  const std::string all[] = {kDefaultDictionary, index, third, fourth, "ignored"};
  CommandLine line;
  line.args.assign(all, all + count);
  line.index_path = count >= 2 ? index : values.default_index;
  return line;
}

Outcome Run(const BuilderValues& values, BuilderMain main, const CommandLine& line,
            const std::string& dictionary, BlockAllocator& allocator) {
  check::MemoryFileSystem fs;
  fs.Put(kDefaultDictionary, dictionary);
  std::vector<const char*> argv = {values.name};
  for (const std::string& arg : line.args) argv.push_back(arg.c_str());
  Console console(-1);
  Outcome outcome;
  Console errors(-1);
  outcome.status = main(static_cast<int>(argv.size()), argv.data(), fs, allocator, console, errors);
  Require(errors.captured().empty(), "console output lost", errors.captured());
  outcome.output = console.captured();

  // A help or version request, or a word written as an option, is answered
  // before anything is read or written.
  const auto any = [&](auto pred) { return std::any_of(line.args.begin(), line.args.end(), pred); };
  const bool help =
      any([](const std::string& a) { return a == "-h" || a == "--help" || a == "--version"; });
  if (help || any([](const std::string& a) { return LooksLikeOption(a); })) {
    Require(fs.count() == 1, "an option's answer touched the files", outcome.output);
    Require(outcome.status == (help ? 0 : 1), "an option answered with another status",
            outcome.output);
    const char* usage = values.first_entry_field ? msg::kReverseUsage : msg::kForwardUsage;
    Require(help || outcome.output.ends_with(usage), "an option refused without the usage",
            outcome.output);
    return outcome;
  }

  const std::string* kept = fs.Get(kDefaultDictionary);
  Require(kept != nullptr && *kept == dictionary, "the dictionary changed", outcome.output);
  const std::string* index = fs.Get(line.index_path);
  if (outcome.status == 0) {
    Require(index != nullptr, "success without an index", outcome.output);
    Require(EndsWithAnyFormat(outcome.output, {msg::kMaxLen, values.join_report}),
            "success without the summary", outcome.output);
    Require(fs.count() == 2, "a successful run left files behind", outcome.output);
    outcome.index = *index;
    return outcome;
  }
  Require(outcome.status == 1, "an exit status other than 0 or 1", outcome.output);
  // The path holds nothing, the temporary file of that name, or the
  // dictionary (unchanged, as checked above).
  Require(index == nullptr || IsTemporary(values, line.index_path) ||
              line.index_path == kDefaultDictionary,
          "a failed run left an index", outcome.output);
  Require(EndsWithAnyFormat(outcome.output,
                            {values.too_many_message, values.overflow_message,
                             msg::kNotEnoughMemory, msg::kIsTheDictionary, msg::kIsATemporaryFile}),
          "a failure that the input cannot cause", outcome.output);
  // What stays after a failure is the temporary files, for inspection.
  size_t temporaries = 0;
  for (int i = 0; i < kMaxTemporaryFiles; ++i) {
    if (fs.Get(values.temporary_name(i)) != nullptr) ++temporaries;
  }
  Require(fs.count() == 1 + temporaries, "a failed run left other files than its temporary ones",
          outcome.output);
  return outcome;
}

void RequireSound(const BuilderValues& values, const std::string& index,
                  const std::string& dictionary) {
  const check::IndexImage image(values, index);
  if (image.fault()) Violated("the index fails the structural checks", *image.fault());
  const check::DictionaryText text(dictionary);
  for (int key = 0; key < values.keys; ++key) {
    if (auto fault = check::SlotFault(image, key, text)) {
      Violated("the index does not fit its dictionary", *fault);
    }
  }
}

}  // namespace

void FuzzBuilder(const BuilderValues& values, BuilderMain main, const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const CommandLine line = PickArguments(values, input);
  const size_t budget = input.Little(2);
  const std::string dictionary = input.Rest();

  CountingBudget budgeted(budget);
  const Outcome spilling = Run(values, main, line, dictionary, budgeted);
  if (budgeted.refused() == 0) {
    // Nothing to compare with: the run without a budget would be this one.
    if (spilling.index) RequireSound(values, *spilling.index, dictionary);
    return;
  }
  PoolAllocator pool;
  const Outcome whole = Run(values, main, line, dictionary, pool);

  if (whole.index) RequireSound(values, *whole.index, dictionary);
  if (spilling.index) {
    Require(whole.index.has_value(), "only the budgeted run succeeded", whole.output);
    Require(*spilling.index == *whole.index, "the budgeted run wrote other bytes");
  } else if (whole.index) {
    Require(EndsWithAnyFormat(spilling.output, {values.too_many_message, msg::kNotEnoughMemory}),
            "the budgeted run failed for another reason than memory", spilling.output);
  }
}

}  // namespace dix::fuzz
