#include "builder/dictionary_guard.h"

#include <algorithm>
#include <bitset>
#include <string_view>

#include "base/atomic_output.h"
#include "base/console_placement.h"
#include "base/failure.h"
#include "base/format.h"
#include "base/messages.h"
#include "index_format/lower_case.h"

namespace dix {

void RefuseToOverwrite(FileSystem& fs, const Dictionary& dictionary, const std::string& index_path,
                       const BuilderValues& values) {
  const FileInfo index = fs.Stat(index_path);
  if (SameFile(dictionary.info(), index))
    Fail(Format(msg::kIsTheDictionary, values.name, index_path));

  // The join deletes the temporary files once the index is in place: an index
  // under one of their names in the working directory would go with them.
  const std::string target = fs.FollowLinks(index_path);
  const size_t slash = target.rfind('/');
  const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1);
  const bool in_working_directory =
      slash == std::string::npos || SameFile(fs.Stat(target.substr(0, slash + 1)), fs.Stat("."));

  // A name the working directory does not hold names nothing: listing it
  // once costs far less than asking about each name (a system call each,
  // the most of what a run on an empty dictionary does besides its sync).
  // Letters are matched without case, as a file system may fold them.
  std::string names[kMaxTemporaryFiles];
  size_t shortest = std::string::npos;
  size_t longest = 0;
  for (int number = 0; number < kMaxTemporaryFiles; ++number) {
    names[number] = values.temporary_name(number);
    shortest = std::min(shortest, names[number].size());
    longest = std::max(longest, names[number].size());
  }
  std::bitset<kMaxTemporaryFiles> held;
  const bool listed = fs.ListDirectory(".", [&](std::string_view entry) {
    if (entry.size() < shortest || entry.size() > longest) return;
    for (int number = 0; number < kMaxTemporaryFiles; ++number) {
      if (SameIgnoringAsciiCase(entry, names[number])) held.set(static_cast<size_t>(number));
    }
  });
  if (!listed) held.set();

  for (int number = 0; number < kMaxTemporaryFiles; ++number) {
    const std::string& name = names[number];
    const FileInfo temporary = held[static_cast<size_t>(number)] ? fs.Stat(name) : FileInfo{};
    // Any of them may be written, and the spill truncates what it opens.
    if (SameFile(dictionary.info(), temporary))
      Fail(Format(msg::kIsTheDictionary, values.name, name));
    if (SameFile(index, temporary) || (in_working_directory && base == name))
      Fail(Format(msg::kIsATemporaryFile, values.name, index_path));
  }
}

Dictionary OpenGuardedDictionary(FileSystem& fs, const std::string& dictionary_path,
                                 const std::string& index_path, const BuilderValues& values,
                                 Console& console) {
  KeepConsoleOffOutput(fs, index_path, console);
  Dictionary dictionary(fs, dictionary_path, values);
  RefuseToOverwrite(fs, dictionary, index_path, values);
  RefuseUnwritableOutput(fs, index_path, values.name);
  return dictionary;
}

}  // namespace dix
