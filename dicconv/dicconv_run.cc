#include "dicconv/dicconv_run.h"

#include <memory>
#include <string>
#include <vector>

#include "base/atomic_output.h"
#include "base/console_placement.h"
#include "base/failure.h"
#include "base/format.h"
#include "base/input_file.h"
#include "base/line_reader.h"
#include "base/messages.h"
#include "base/output_loss.h"
#include "base/program.h"
#include "base/version.h"
#include "dicconv/command_line.h"
#include "dicconv/converter.h"
#include "dicconv/dicconv_messages.h"
#include "index_format/layout.h"

namespace dix::dicconv {
namespace {

/// An input line longer than this is left out unread: its entry could not
/// fit the builders' line, whatever its parts.
constexpr int kLongestInputLine = 8191;

void ReadInput(FileSystem& fs, const std::string& path, const std::string& output_path,
               Converter& converter) {
  // No size limit: what must fit the builders is the output, counted as it
  // is made.
  const Input input = OpenInput(fs, path);
  if (input.fault != InputFault::kNone) {
    Fail(Format(dix::msg::kProgramLine, msg::kProgramName,
                Format(InputFaultText(input.fault), path)));
  }
  // Under any of its names (itself, ./name, a link): the output replaces
  // its file, and the UTF-8 source would be lost.
  if (SameFile(input.info, fs.Stat(output_path))) {
    Fail(Format(msg::kIsTheInput, output_path));
  }
  RefuseUnwritableOutput(fs, output_path, msg::kProgramName);
  LineReader reader(*input.file);
  std::vector<char> line(kLongestInputLine + 2);  // the line, its feed, a NUL
  long number = 0;
  bool overlong = false;  // within a line longer than the buffer
  while (!reader.eof()) {
    int n = reader.ReadLine(line.data(), static_cast<int>(line.size()));
    if (reader.error())
      Fail(Format(dix::msg::kProgramLine, msg::kProgramName,
                  Format(dix::msg::kFileReadError, path)));
    if (n == 0) break;
    bool ends = line[static_cast<size_t>(n) - 1] == '\n';
    if (!ends && !reader.eof()) {
      // The buffer is full: the rest of the line follows in later reads.
      if (!overlong) converter.AddOverlongLine(++number);
      overlong = true;
      continue;
    }
    if (overlong) {
      overlong = false;
    } else {
      std::string_view text(line.data(), static_cast<size_t>(n) - (ends ? 1 : 0));
      // A byte-order mark before the first line is no part of it.
      if (number == 0 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
      // Another encoding (the builders' GB2312, given by mistake) would
      // make every line malformed: refused, not converted to nothing.
      ++number;
      if (!converter.AddLine(text, number)) Fail(Format(msg::kNotUtf8, number, path));
    }
    // Checked line by line: the count is exact, and a large input is given up
    // as soon as it is known to be too large, not held whole.
    if (converter.output_bytes() >= kOutputLimit) Fail(Format(msg::kOutputTooLarge, output_path));
  }
}

/// `count` and, when there is one, the line of the first.
void PrintCount(Console& console, const char* format, long count, const char* what, long first) {
  console.Print(format, count, what);
  if (count > 0) console.Print(msg::kFirstOnLine, first);
  console.Print(msg::kLineEnd);
}

void PrintSummary(Console& console, const Converter& converter) {
  console.Print(msg::kKept, converter.kept());
  static constexpr struct {
    Rewrite rule;
    const char* text;
  } kRules[] = {
      {Rewrite::kCrossReference, msg::kRuleCrossReference},
      {Rewrite::kTraditional, msg::kRuleTraditional},
      {Rewrite::kTypography, msg::kRuleTypography},
      {Rewrite::kAlternatives, msg::kRuleAlternatives},
      {Rewrite::kNote, msg::kRuleNote},
      {Rewrite::kLeadingNote, msg::kRuleLeadingNote},
      {Rewrite::kContinuation, msg::kRuleContinuation},
  };
  for (const auto& r : kRules) {
    PrintCount(console, msg::kRewrote, converter.rewritten(r.rule), r.text,
               converter.first_rewritten(r.rule));
  }
  static constexpr struct {
    LeftOut reason;
    const char* text;
  } kReasons[] = {
      {LeftOut::kHeadword, msg::kReasonHeadword},   {LeftOut::kReading, msg::kReasonReading},
      {LeftOut::kSenses, msg::kReasonSenses},       {LeftOut::kTooLong, msg::kReasonTooLong},
      {LeftOut::kMalformed, msg::kReasonMalformed},
  };
  for (const auto& r : kReasons) {
    PrintCount(console, msg::kLeftOut, converter.left_out(r.reason), r.text,
               converter.first_left_out(r.reason));
  }
  console.Print(msg::kSkipped, converter.skipped());
}

}  // namespace

int RunDicconv(int argc, const char* const* argv, FileSystem& fs, Console& console,
               Console& errors) {
  const int status = RunProgram(console, [&] {
    const CommandLine line = ParseCommandLine(argc, argv);
    if (line.help || line.version) {
      if (line.help) {
        console.Print("%s", msg::kUsage);
      } else {
        console.Print(dix::msg::kVersionLine, "DICCONV", kVersion);
      }
      return;
    }
    const std::string input = line.files.size() > 0 ? line.files[0] : msg::kDefaultInput;
    const std::string output = line.files.size() > 1 ? line.files[1] : kDefaultDictionary;
    KeepConsoleOffOutput(fs, output, console);
    console.Print(msg::kBanner, input, output);

    Converter converter(line.strict);
    ReadInput(fs, input, output, converter);
    const std::string bytes = converter.Finish();
    // The rewritten entries join the count only now.
    if (bytes.size() >= kOutputLimit) Fail(Format(msg::kOutputTooLarge, output));
    PrintSummary(console, converter);
    if (converter.kept() == 0) Fail(Format(msg::kNothingKept, input, output));
    AtomicOutput out(fs, output, msg::kProgramName);
    out.file().Put(bytes.data(), bytes.size());
    out.Commit();
    console.Print(msg::kWritten, output, static_cast<long>(bytes.size()));
  });
  return CloseOutput(msg::kProgramName, console, errors, status, 1);
}

}  // namespace dix::dicconv
