// Shared by the LOOKIX tests: the sample dictionary and its indexes built by
// the real builders, LOOKIX run as a program (standard output and standard
// error apart) or in-process, and small independent computations of what
// the indexes hold.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/file_system.h"
#include "lookix/lookix_run.h"
#include "tests/test_support.h"

namespace dix::lookix_test {

// The LOOKIX tests live in this namespace, with these common helpers at hand.
using test::Le24;
using test::Le32;
using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

inline std::string SampleDictionary() {
  return test::ReadFile(std::string(DIX_EXAMPLES) + "/NUVRA.DIC");
}

struct Outcome {
  int status = -1;
  std::string out;  ///< standard output
  std::string err;  ///< standard error
};

/// Runs the built LOOKIX with `args` in `dir` under locale `locale`.
inline Outcome RunLookixProgram(const test::ScratchDir& dir, const std::vector<std::string>& args,
                                const char* locale = "C.UTF-8") {
  const std::string err_path = dir / "lookix.stderr";
  test::ProgramResult r = test::RunProgram(DIX_LOOKIX_PATH, args, dir.path(), [&] {
    ::setenv("LC_ALL", locale, 1);
    int fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) ::dup2(fd, 2);
  });
  Outcome outcome{r.status, r.output, test::ReadFile(err_path)};
  ::unlink(err_path.c_str());
  return outcome;
}

/// Runs LOOKIX in-process on `fs`, as for `terminal`.
inline Outcome RunLookixHere(FileSystem& fs, std::vector<const char*> args,
                             lookix::Terminal terminal = {}) {
  Console out(-1);
  Console err(-1);
  args.insert(args.begin(), "LOOKIX");
  int status =
      lookix::RunLookix(static_cast<int>(args.size()), args.data(), fs, terminal, out, err);
  return {status, out.captured(), err.captured()};
}

/// Runs the built builder `program` with `args` in `dir`; fails the test
/// when it does not complete.
inline void Build(const test::ScratchDir& dir, const char* program,
                  const std::vector<std::string>& args) {
  test::ProgramResult r = test::RunProgram(program, args, dir.path());
  if (r.status != 0) {
    ADD_FAILURE() << program << " failed: " << r.output;
  }
}

/// Copies the sample dictionary into `dir` and builds WORDIX.DIC and
/// HANZIX.DIC beside it.
inline void BuildSample(const test::ScratchDir& dir) {
  test::WriteFile(dir / "NUVRA.DIC", SampleDictionary());
  Build(dir, test::WordixPath(), {});
  Build(dir, test::HanzixPath(), {});
}

/// A number as LOOKIX prints it.
inline std::string N(long v) {
  return std::to_string(v);
}

/// The lines of `text`, each with its line feed.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

/// Position of the first line of `text` that starts with `prefix`.
inline uint32_t OffsetOfLine(const std::string& text, std::string_view prefix) {
  size_t at = 0;
  for (const std::string& line : Lines(text)) {
    if (line.compare(0, prefix.size(), prefix) == 0) return static_cast<uint32_t>(at);
    at += line.size();
  }
  ADD_FAILURE() << "no line starts with " << prefix;
  return 0;
}

/// The key of a keyword, computed here from its definition: the sum over
/// positions i (from 1) of (i XOR c) * (i OR c), modulo 9999.
inline int KeyOf(std::string_view word) {
  long sum = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    long position = static_cast<long>(i) + 1;
    long c = static_cast<unsigned char>(word[i]);
    sum += (position ^ c) * (position | c);
  }
  return static_cast<int>(sum % 9999);
}

/// The slot of a GB2312 hanzi, from its row and cell.
inline int SlotOf(std::string_view hanzi) {
  return (static_cast<unsigned char>(hanzi[0]) - 0xB0) * 94 +
         (static_cast<unsigned char>(hanzi[1]) - 0xA1);
}

/// The items of `key` in a final index with `table_entries` entries and,
/// for a reverse index, a 3-byte first-entry value before each list. The
/// last slot of a reverse index ends at `end`.
inline std::vector<uint32_t> ItemsOf(const std::string& index, int key, bool reverse,
                                     uint32_t end = 0) {
  const uint32_t bias = 0x19980000u;
  const int keys = reverse ? 6769 : 9999;
  uint32_t start = test::Le32(index, 4 * static_cast<size_t>(key)) - bias;
  uint32_t stop = (key + 1 < keys || !reverse)
                      ? test::Le32(index, 4 * static_cast<size_t>(key) + 4) - bias
                      : end;
  if (reverse) start += 3;
  std::vector<uint32_t> items;
  for (uint32_t at = start; at < stop; at += 3) items.push_back(test::Le24(index, at));
  return items;
}

}  // namespace dix::lookix_test
