/*
 * Runs one LOOKIX command from its arguments to its exit status. Parse turns the arguments into a
 * CommandLine, and RunLookix picks the Lookix method named by the first positional word. The query
 * commands pack the line into FindOptions and hand over to the find functions, while the others
 * load their files and do the work here. Results go to one console and messages to the other. A
 * Failure thrown on the way ends the command in RunLookix, except that Check catches it for each
 * index and for the frequency file, so that the rest still gets checked.
 */
#include "lookix/lookix_run.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/arguments.h"
#include "base/atomic_output.h"
#include "base/format.h"
#include "base/messages.h"
#include "base/output_loss.h"
#include "base/version.h"
#include "check/checker.h"
#include "index_format/frequency_layout.h"
#include "index_format/keywords.h"
#include "index_format/layout.h"
#include "lookix/dump.h"
#include "lookix/file_bytes.h"
#include "lookix/find_command.h"
#include "lookix/frequency_file.h"
#include "lookix/lookix_error.h"
#include "lookix/lookix_messages.h"
#include "reader/dixread.h"
#include "reader/frequencies.h"

namespace dix::lookix {

static_assert(NamesDefaultWordLimit(msg::kUsage));
namespace {

// Written in place of a path: check passes over that file, frequencies does without the forward
// index, and as the value of --frequencies it turns the frequency file off.
constexpr const char* kSkip = "-";

// A finding of the check as the line LOOKIX check prints for it.
void PrintFinding(Console& out, const check::Finding& finding) {
  switch (finding.severity) {
    case check::Severity::kNote:
      out.Print(msg::kCheckOtherLimit, finding.where, finding.word_limit, finding.word_limit);
      break;
    case check::Severity::kWarning:
      out.Print(msg::kCheckWarning, finding.where, finding.what);
      break;
    case check::Severity::kFault:
      out.Print(msg::kCheckFault, finding.where, finding.what);
      break;
  }
}

struct CommandLine {
  std::vector<std::string> args;  // the command and its positional arguments
  bool raw = false;
  bool json = false;
  std::optional<bool> marks;  // --tones marks or numbers; none given: the terminal's
  bool help = false;
  bool version = false;
  int word_limit = kDefaultWordLimit;
  // Tells a limit typed by the user from the default, even when both are the same number:
  // Frequencies passes different settings to CheckIndex for the two.
  bool word_limit_given = false;
  std::string frequencies;  // --frequencies; empty: FREQIX.DIC beside the dictionary, if there
  int groups = 0;           // hanzi: the groups picked; none picked means all
  // 0 means that no --limit was given, since ParseLimit refuses zero.
  long limit = 0;
};

// An empty message leaves the usage text alone, for callers with nothing more to say.
[[noreturn]] void UsageError(const std::string& message) {
  StopWith(kStatusTrouble, message + msg::kUsage);
}

int ParseWordLimit(const std::string& text) {
  // Five digits at most keep std::stoi in range, and the digit test refuses the signs and leading
  // blanks it would accept. Leading zeros count towards the length: "00001" passes as 1, "000001"
  // is refused.
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    UsageError(Format(msg::kBadWordLimit, text));
  }
  int value = std::stoi(text);
  if (value < 1 || value > kLargestWordLimit) UsageError(Format(msg::kBadWordLimit, text));
  return value;
}

bool ParseTones(const std::string& text) {
  if (text != "marks" && text != "numbers") UsageError(Format(msg::kBadTones, text));
  return text == "marks";
}

long ParseLimit(const std::string& text) {
  // Nine digits give at most 999999999, which fits a long of 32 bits. Zero is refused at any
  // length by comparing with as many zeros: "000" equals std::string(3, '0').
  if (text.empty() || text.size() > 9 || text == std::string(text.size(), '0') ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    UsageError(Format(msg::kBadLimit, text));
  }
  return std::stol(text);
}

// Later options override earlier ones of the same name, but the group options add up: --exact
// --prefix leaves DIX_EQUAL | DIX_PREFIX.
CommandLine Parse(int argc, const char* const* argv) {
  CommandLine line;
  ForEachArgument(
      argc, argv, [&](std::string_view word) { line.args.emplace_back(word); },
      [&](std::string_view word, int& i) {
        const std::string arg(word);
        // The value when `arg` is the option `name`: the next argument, or
        // what follows "=" in the same one.
        const auto value = [&](std::string_view name) -> std::optional<std::string> {
          if (arg == name) {
            if (i + 1 == argc) {
              UsageError(Format(dix::msg::kProgramLine, msg::kProgramName,
                                Format(dix::msg::kOptionNeedsValue, name)));
            }
            // Moving `i`, which is the caller's own index, keeps the value from being read again
            // as an argument. The value is taken as it stands, so a lone "-" works here.
            return argv[++i];
          }
          // The length test comes first so that arg[name.size()] is a character of the option. For
          // "--limit" (7 characters), "--limit=20" has "=" at index 7 and gives "20";
          // "--limits=20" has "s" there and is no match; "--limit=" gives an empty value, which
          // ParseLimit refuses.
          if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
              arg[name.size()] == '=') {
            return arg.substr(name.size() + 1);
          }
          return std::nullopt;
        };
        // The flags must match whole, so "--raw=1" falls through to the unknown option error.
        if (arg == "--raw") {
          line.raw = true;
        } else if (arg == "--json") {
          line.json = true;
        } else if (arg == "--exact") {
          line.groups |= DIX_EQUAL;
        } else if (arg == "--prefix") {
          line.groups |= DIX_PREFIX;
        } else if (arg == "--contains") {
          line.groups |= DIX_CONTAINS;
        } else if (arg == "--help" || arg == "-h") {
          line.help = true;
        } else if (arg == "--version") {
          line.version = true;
        } else if (const std::optional<std::string> limit = value("--limit")) {
          line.limit = ParseLimit(*limit);
        } else if (const std::optional<std::string> tones = value("--tones")) {
          line.marks = ParseTones(*tones);
        } else if (const std::optional<std::string> words = value("--words")) {
          line.word_limit = ParseWordLimit(*words);
          line.word_limit_given = true;
        } else if (const std::optional<std::string> frequencies = value("--frequencies")) {
          line.frequencies = *frequencies;
        } else {
          UsageError(Format(dix::msg::kUnknownOption, msg::kProgramName, arg, arg));
        }
      });
  return line;
}

// Positional argument `i`, or `fallback` when the line is shorter.
std::string ArgOr(const CommandLine& line, size_t i, const char* fallback) {
  return i < line.args.size() ? line.args[i] : fallback;
}

// Both bounds count the command itself: 2 to 4 for word means the query and up to two paths. The
// line must hold at least the command, which RunLookix makes sure of before it calls a method.
void RequireArgs(const CommandLine& line, size_t least, size_t most) {
  if (line.args.size() < least || line.args.size() > most) {
    UsageError(Format(msg::kWrongArgumentCount, line.args[0]));
  }
}

// One command's run. It keeps references only, so the line, the terminal and the consoles must
// outlive it. Each command method calls RequireArgs first, which is what makes its later use of
// args[1] valid.
class Lookix {
 public:
  Lookix(const CommandLine& line, FileSystem& fs, const Terminal& terminal, Console& out,
         Console& err)
      : line_(line), fs_(fs), terminal_(terminal), out_(out), err_(err) {}

  // Settings shared by the three query commands, whose positional arguments are alike: 1 the
  // query, 2 the dictionary, 3 the index. The layout serves only to name the default index.
  FindOptions Options(const IndexLayout& layout) const {
    FindOptions options;
    options.dictionary = ArgOr(line_, 2, kDefaultDictionary);
    options.index = ArgOr(line_, 3, layout.default_index);
    options.word_limit = line_.word_limit;
    options.word_limit_given = line_.word_limit_given;
    options.frequencies = FrequenciesPath(options.dictionary);
    options.frequencies_named = !line_.frequencies.empty();
    options.groups = line_.groups != 0 ? line_.groups : DIX_ALL;
    options.limit = line_.limit;
    options.raw = line_.raw;
    options.json = line_.json;
    options.utf8 = terminal_.utf8;
    // Marks are UTF-8: not in the dictionary's bytes. Scripts that read a
    // pipe get the readings as the dictionary writes them.
    const bool utf8_out = line_.json || (terminal_.utf8 && !line_.raw);
    // Only marks asked for by name are refused; tone numbers can be written in either encoding.
    if (line_.marks && *line_.marks && !utf8_out) UsageError(msg::kMarksNeedUtf8);
    // Without --tones, marks need a UTF-8 terminal and neither --raw nor --json. Into a pipe tty
    // is false, so numbers come out. JSON gets marks only when --tones marks asks for them.
    options.marks = line_.marks ? *line_.marks : utf8_out && !line_.json && terminal_.tty;
    return options;
  }

  int Word() {
    RequireArgs(line_, 2, 4);
    return lookix::FindWords(line_.args[1], Options(kForwardLayout), fs_, out_, err_);
  }

  int Hanzi() {
    RequireArgs(line_, 2, 4);
    return lookix::FindHanzi(line_.args[1], Options(kReverseLayout), fs_, out_, err_);
  }

  int Pinyin() {
    RequireArgs(line_, 2, 4);
    // Refused only when asked for. When no group is picked, Options fills in DIX_ALL, and the mask
    // below cuts that down to the two groups used here.
    if (line_.groups & DIX_CONTAINS) UsageError(msg::kPinyinContains);
    FindOptions options = Options(kReverseLayout);
    options.groups &= DIX_EQUAL | DIX_PREFIX;
    return lookix::FindPinyin(line_.args[1], options, fs_, out_, err_);
  }

  // The frequency file of `dictionary`: the one named, or the default
  // beside it when that is there; empty for none.
  std::string FrequenciesPath(const std::string& dictionary) const {
    if (line_.frequencies == kSkip) return "";
    // A named path is returned untested, so CheckFrequencies stops with an error when it cannot be
    // opened. Only the default path may be missing without a word.
    if (!line_.frequencies.empty()) return line_.frequencies;
    std::string path = DefaultFrequenciesPath(dictionary);
    return fs_.Stat(path).kind == FileKind::kMissing ? "" : path;
  }

  // Makes a frequency file from a list and a dictionary. The positional arguments are 1 the list,
  // 2 the dictionary, 3 the forward index and 4 the target.
  int Frequencies() {
    RequireArgs(line_, 2, 5);
    const std::string dictionary_path = ArgOr(line_, 2, kDefaultDictionary);
    const std::string forward = ArgOr(line_, 3, kForwardLayout.default_index);
    const std::string target = ArgOr(line_, 4, DefaultFrequenciesPath(dictionary_path).c_str());
    const std::string list = ReadFileBytes(fs_, line_.args[1], uint64_t{1} << 30);
    const check::DictionaryText dictionary = LoadDictionary(fs_, dictionary_path);
    // Done before the index check and the making, so that a target refused here costs neither.
    RefuseUnwritableOutput(fs_, target, msg::kProgramName);
    // The forward index's word limit, as check finds it; "-": not known.
    int limit = 0;
    if (forward != kSkip) {
      const check::IndexImage index = LoadIndex(fs_, forward, kForwardLayout);
      // No finding means that the index fits the limit of the command line. With kOtherWordLimit
      // it fits another one, and that one is used. Any other finding stops the command before the
      // output is begun.
      const std::optional<check::Finding> finding = check::CheckIndex(
          forward, index, dictionary, {line_.word_limit, !line_.word_limit_given});
      if (!finding) {
        limit = line_.word_limit;
      } else if (finding->kind == check::FindingKind::kOtherWordLimit) {
        limit = finding->word_limit;
      } else {
        StopWith(kStatusTrouble,
                 Format(msg::kIndexDoesNotFit, forward, dictionary_path, finding->what));
      }
    }
    FrequencyCounts counts;
    const std::string file = MakeFrequencyFile(dictionary.bytes(), list, limit, counts);
    // Begun only when the whole file is in memory, so a failure while making it comes before any
    // output. Commit has to follow the last Put, and the success line follows Commit.
    AtomicOutput output(fs_, target, msg::kProgramName);
    output.file().Put(file.data(), file.size());
    output.Commit();
    out_.Print(msg::kFrequenciesMade, target, counts.records, counts.lines, counts.listed,
               counts.unencoded,
               limit > 0 ? Format(msg::kFrequencyWordLimit, limit) : std::string());
    return kStatusOk;
  }

  // Checks up to two indexes and a frequency file against one dictionary. The status keeps the
  // worst result: 0 all right, 1 a fault, 2 something that could not be read.
  int Check() {
    RequireArgs(line_, 1, 5);
    const std::string forward = ArgOr(line_, 2, kForwardLayout.default_index);
    const std::string reverse = ArgOr(line_, 3, kReverseLayout.default_index);
    // Something to check: an index, or a frequency file named.
    if (forward == kSkip && reverse == kSkip && (line_.args.size() < 5 || line_.args[4] == kSkip)) {
      UsageError("");
    }
    const std::string dictionary_path = ArgOr(line_, 1, kDefaultDictionary);
    const check::DictionaryText dictionary = LoadDictionary(fs_, dictionary_path);
    // What is found in the dictionary itself is printed but leaves the status alone.
    for (const check::Finding& warning : check::CheckDictionary(dictionary_path, dictionary)) {
      PrintFinding(out_, warning);
    }
    int status = kStatusOk;
    // The first pair is spelled out because its type decides what the braces of the second are
    // converted to.
    for (auto [path, values] : {std::pair{forward, &kForwardLayout}, {reverse, &kReverseLayout}}) {
      if (path == kSkip) continue;
      try {
        const check::IndexImage index = LoadIndex(fs_, path, *values);
        // The second setting is true even when --words was given, unlike in Frequencies.
        const std::optional<check::Finding> finding =
            check::CheckIndex(path, index, dictionary, {line_.word_limit, true});
        if (!finding) {
          out_.Print(msg::kCheckOk, path);
        } else {
          PrintFinding(out_, *finding);
          // The maximum keeps an earlier trouble: an unreadable forward index (2) and a faulty
          // reverse one (1) end as 2. Notes and warnings do not raise the status.
          if (finding->severity == check::Severity::kFault) status = std::max(status, kStatusFault);
        }
      } catch (const Failure& stop) {
        // One index that cannot be read does not keep the other unchecked.
        err_.Print("%s", stop.message());
        // Plain assignment is enough, as no status is higher than this one.
        status = kStatusTrouble;
      }
    }
    // The frequency file, when named or beside the dictionary.
    const std::string frequencies = line_.args.size() > 4
                                        ? (line_.args[4] == kSkip ? "" : line_.args[4])
                                        : FrequenciesPath(dictionary_path);
    if (!frequencies.empty()) {
      try {
        status = std::max(status, CheckFrequencies(frequencies, dictionary_path, dictionary));
      } catch (const Failure& stop) {
        err_.Print("%s", stop.message());
        status = kStatusTrouble;
      }
    }
    return status;
  }

  // Returns a fault in the file as a status, but throws when the file cannot be opened or read,
  // which Check turns into trouble. Load is given only the dictionary's size; Misfit then compares
  // with its bytes.
  int CheckFrequencies(const std::string& path, const std::string& dictionary_path,
                       const check::DictionaryText& dictionary) {
    std::unique_ptr<ReadableFile> file = fs_.OpenForReading(path);
    if (!file)
      StopWith(kStatusTrouble, Format(dix::msg::kProgramLine, msg::kProgramName,
                                      Format(dix::msg::kFileCantOpen, path)));
    std::unique_ptr<reader::Frequencies> loaded;
    reader::Status s = reader::Frequencies::Load(*file, path, dictionary.size(), loaded);
    // These codes tell of the reading and not of what the file holds, so they must not be reported
    // as a fault.
    if (s.code == DIX_EIO || s.code == DIX_ENOMEM || s.code == DIX_EOPEN) {
      StopWith(kStatusTrouble, Format(msg::kLibraryMessage, s.message));
    }
    // `loaded` is used only after DIX_OK. An empty text from Misfit means that the file fits.
    std::string fault =
        s.code != DIX_OK ? s.message : loaded->Misfit(dictionary.bytes(), dictionary_path);
    if (!fault.empty()) {
      out_.Print(msg::kCheckFault, path, fault);
      return kStatusFault;
    }
    const int limit = loaded->header().word_limit;
    out_.Print(msg::kCheckFrequencies, path, static_cast<long>(loaded->header().records),
               static_cast<long>(CountEntryLines(dictionary.bytes())),
               limit > 0 ? Format(msg::kFrequencyWordLimit, limit) : std::string());
    return kStatusOk;
  }

  int Dump() {
    RequireArgs(line_, 2, 2);
    const std::string& path = line_.args[1];
    // The layout is known only from the bytes, so the read has to allow for the larger of the two.
    const uint64_t largest = std::max(check::IndexImage::LargestIndex(kForwardLayout),
                                      check::IndexImage::LargestIndex(kReverseLayout));
    std::string bytes = ReadFileBytes(fs_, path, largest);
    const IndexLayout* values = check::IndexImage::LayoutOf(bytes);
    if (values == nullptr) StopWith(kStatusTrouble, Format(msg::kUnknownLayout, path));
    const uint64_t limit = check::IndexImage::LargestIndex(*values);
    // A file of the smaller layout can exceed its own limit and still be read. That is noted
    // before the cut, since afterwards the size no longer shows it, and the flag passes it on to
    // the image.
    const bool oversize = bytes.size() > limit;
    if (oversize) bytes.resize(static_cast<size_t>(limit));
    const check::IndexImage index(*values, std::move(bytes), oversize);
    // Tested before the first line is printed, so a damaged index gives a message and no partial
    // dump.
    if (index.fault())
      StopWith(kStatusTrouble,
               Format(msg::kLibraryMessage, Format(msg::kDamaged, path, *index.fault())));
    DumpIndex(index, out_);
    return kStatusOk;
  }

 private:
  const CommandLine& line_;
  FileSystem& fs_;
  const Terminal& terminal_;
  Console& out_;
  Console& err_;
};

}  // namespace

int RunLookix(int argc, const char* const* argv, FileSystem& fs, const Terminal& terminal,
              Console& out, Console& err) {
  int status;
  try {
    const CommandLine line = Parse(argc, argv);
    // Parse has already gone through the whole line, so a bad option is reported even beside
    // --help. Help comes before --version, and neither needs a command.
    if (line.help) {
      out.Print("%s", msg::kUsage);
      status = kStatusOk;
    } else if (line.version) {
      out.Print(dix::msg::kVersionLine, msg::kProgramName, kVersion);
      status = kStatusOk;
    } else {
      if (line.args.empty()) UsageError("");
      Lookix lookix(line, fs, terminal, out, err);
      const std::string& command = line.args[0];
      if (command == "word") {
        status = lookix.Word();
      } else if (command == "hanzi") {
        status = lookix.Hanzi();
      } else if (command == "pinyin") {
        status = lookix.Pinyin();
      } else if (command == "check") {
        status = lookix.Check();
      } else if (command == "dump") {
        status = lookix.Dump();
      } else if (command == "frequencies") {
        status = lookix.Frequencies();
      } else {
        UsageError(Format(msg::kUnknownCommand, command));
      }
    }
  } catch (const Failure& stop) {
    // The message is an argument and not the format, so a "%" in a path is printed as it is.
    err.Print("%s", stop.message());
    status = stop.status();
  } catch (const std::bad_alloc&) {
    err.Print("%s", dix::msg::kNotEnoughMemory);
    status = kStatusTrouble;
  }
  // Results that did not all reach their reader are no answer.
  status = CloseOutput(msg::kProgramName, out, err, status, kStatusTrouble);
  // Last, because CloseOutput is handed `err` too.
  err.Flush();
  return status;
}

}  // namespace dix::lookix
