#include "dicconv/dicconv_run.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/format.h"
#include "common/line_reader.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/program.h"
#include "dicconv/converter.h"
#include "dicconv/dicconv_messages.h"

namespace dix::dicconv {
namespace {

/// An input line longer than this is left out unread: its entry could not
/// fit the builders' line, whatever its parts.
constexpr int kLongestInputLine = 8191;

void ReadInput(FileSystem& fs, const std::string& path, const std::string& output_path,
               Converter& converter) {
  std::unique_ptr<ReadableFile> file = fs.OpenForReading(path);
  if (!file) Fail(Format(dix::msg::kCantOpenForReading, msg::kProgramName, path));
  if (file->Info().kind == FileKind::kDirectory) {
    Fail(Format(dix::msg::kNotRegularFile, msg::kProgramName, path));
  }
  LineReader reader(*file);
  std::vector<char> line(kLongestInputLine + 2);  // the line, its feed, a NUL
  long number = 0;
  bool overlong = false;  // within a line longer than the buffer
  while (!reader.eof()) {
    int n = reader.ReadLine(line.data(), static_cast<int>(line.size()));
    if (reader.error()) Fail(Format(dix::msg::kReadError, msg::kProgramName, path));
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
      converter.AddLine(text, ++number);
    }
    // Checked line by line: the count is exact, and a large input is given up
    // as soon as it is known to be too large, not held whole.
    if (converter.output_bytes() >= kOutputLimit) Fail(Format(msg::kOutputTooLarge, output_path));
  }
}

/// Writes `bytes` as the whole of `path`. A regular file (or nothing) at the
/// path is replaced only by a complete file that is on disk: the bytes go to
/// a new file beside it, renamed over the path at the end. A symbolic link is
/// followed; a replaced file keeps its permission bits. Other targets
/// (devices, pipes) are written directly.
void WriteOutput(FileSystem& fs, const std::string& path, const std::string& bytes) {
  const std::string target = fs.FollowLinks(path);
  const FileInfo info = fs.Stat(target);
  std::unique_ptr<WritableFile> file;
  std::string unfinished;
  if (info.kind == FileKind::kRegular || info.kind == FileKind::kMissing) {
    std::optional<unsigned> mode;
    if (info.kind == FileKind::kRegular) mode = info.mode;
    file = fs.CreateUnique(target + ".new-", mode, &unfinished);
  } else if (info.kind == FileKind::kOther) {
    file = fs.Create(path);
  }
  if (!file) Fail(Format(dix::msg::kCantOpenForWriting, msg::kProgramName, path));

  // Removes the unfinished file when the write fails on the way.
  struct Unfinished {
    FileSystem& fs;
    const std::string& name;
    bool done = false;
    ~Unfinished() {
      if (!done && !name.empty()) fs.Remove(name);
    }
  } guard{fs, unfinished};

  const bool replacing = !unfinished.empty();
  {
    OutputFile out(std::move(file));
    out.Put(bytes.data(), bytes.size());
    out.Close(replacing);
  }
  if (replacing && !fs.Rename(unfinished, target)) Fail(dix::msg::kWritingError);
  guard.done = true;
}

void PrintSummary(Console& console, const Converter& converter) {
  console.Print(msg::kKept, converter.kept());
  static constexpr struct {
    LeftOut reason;
    const char* text;
  } kReasons[] = {
      {LeftOut::kHeadword, msg::kReasonHeadword},   {LeftOut::kReading, msg::kReasonReading},
      {LeftOut::kSenses, msg::kReasonSenses},       {LeftOut::kTooLong, msg::kReasonTooLong},
      {LeftOut::kMalformed, msg::kReasonMalformed},
  };
  for (const auto& r : kReasons) {
    console.Print(msg::kLeftOut, converter.left_out(r.reason), r.text);
    if (converter.left_out(r.reason) > 0) {
      console.Print(msg::kFirstOnLine, converter.first_left_out(r.reason));
    }
    console.Print(msg::kLineEnd);
  }
  console.Print(msg::kSkipped, converter.skipped());
}

}  // namespace

int RunDicconv(int argc, const char* const* argv, FileSystem& fs, Console& console) {
  return RunProgram(console, [&] {
    const std::string input = argc > 1 ? argv[1] : msg::kDefaultInput;
    const std::string output = argc > 2 ? argv[2] : msg::kDefaultOutput;
    console.Print(msg::kBanner, input, output);

    Converter converter;
    ReadInput(fs, input, output, converter);
    const std::string bytes = converter.Finish();
    PrintSummary(console, converter);
    WriteOutput(fs, output, bytes);
    console.Print(msg::kWritten, output, static_cast<long>(bytes.size()));
  });
}

}  // namespace dix::dicconv
