/*
 * Loads a set's files into memory and later tells whether the disk or the bytes differ.
 * ReadSetFiles gets each file through ReadWhole, which turns an input fault into a Failure;
 * ChangedSince compares the FileInfo kept then with a fresh Stat; BytesIdentity looks at the held
 * bytes alone. An index with an empty name keeps an empty path, and both later functions skip it.
 */
#include "lookixd/set_files.h"

#include <functional>
#include <string_view>

#include "base/failure.h"
#include "base/format.h"
#include "base/input_file.h"
#include "index_format/frequency_layout.h"
#include "index_format/layout.h"
#include "lookixd/lookixd_messages.h"
#include "reader/index_structure.h"

namespace dix::lookixd {
namespace {

/// The bytes of `path`, but no more than `limit` + 1 of them.
SetFile ReadWhole(FileSystem& fs, const std::string& path, uint64_t limit) {
  SetFile file;
  file.path = path;
  std::string bytes;
  // The one byte past the limit lets a later check tell a file that is too large from one exactly
  // at the limit.
  const InputFault fault = ReadInput(fs, path, limit + 1, bytes, file.info);
  if (fault != InputFault::kNone)
    Fail(Format(msg::kFilesRefused, Format(InputFaultText(fault), path)));
  file.bytes = std::make_shared<const std::string>(std::move(bytes));
  return file;
}

}  // namespace

SetFiles ReadSetFiles(FileSystem& fs, const std::string& dictionary, const std::string& forward,
                      const std::string& reverse) {
  SetFiles files;
  files.dictionary = ReadWhole(fs, dictionary, kLargestDictionary);
  if (!forward.empty())
    files.forward = ReadWhole(fs, forward, reader::LargestIndex(kForwardLayout));
  if (!reverse.empty())
    files.reverse = ReadWhole(fs, reverse, reader::LargestIndex(kReverseLayout));
  // Optional: the reader checks it, and the set is served without it when
  // it is no good.
  const std::string frequencies = DefaultFrequenciesPath(dictionary);
  if (fs.Stat(frequencies).kind != FileKind::kMissing) {
    files.frequencies = ReadWhole(fs, frequencies, kLargestFrequencyFile);
  }
  return files;
}

bool ChangedSince(FileSystem& fs, const SetFiles& files) {
  for (const SetFile* file :
       {&files.dictionary, &files.forward, &files.reverse, &files.frequencies}) {
    if (file->path.empty()) continue;
    const FileInfo now = fs.Stat(file->path);
    // The size is compared too, so a file that grew or shrank in place counts as changed.
    if (!SameFile(now, file->info) || now.size != file->info.size) return true;
  }
  return false;
}

std::string BytesIdentity(const SetFiles& files) {
  std::string identity;
  for (const SetFile* file :
       {&files.dictionary, &files.forward, &files.reverse, &files.frequencies}) {
    if (file->path.empty()) continue;
    // 5 bytes hashing to 7 add "5.7."; std::hash may differ between runs, so compare identities
    // within one run only.
    const size_t hash = std::hash<std::string_view>()(*file->bytes);
    AppendFormat(identity, "%ld.%ld.",
                 {static_cast<long>(file->bytes->size()), static_cast<long>(hash)});
  }
  return identity;
}

}  // namespace dix::lookixd
