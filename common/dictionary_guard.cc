#include "common/dictionary_guard.h"

#include "common/failure.h"
#include "common/format.h"
#include "common/messages.h"

namespace dix {
namespace {

void RefuseDictionary(FileSystem& fs, const Dictionary& dictionary, const std::string& path,
                      const BuilderValues& values) {
  if (SameFile(dictionary.info(), fs.Stat(path)))
    Fail(Format(msg::kIsTheDictionary, values.name, path));
}

// Whether `path`, its links followed, is temporary file `name` of the
// working directory: the join would delete the index it has just put there.
bool IsTemporaryFile(FileSystem& fs, const std::string& path, const std::string& name) {
  if (SameFile(fs.Stat(path), fs.Stat(name))) return true;
  const std::string target = fs.FollowLinks(path);
  size_t slash = target.rfind('/');
  if (target.substr(slash == std::string::npos ? 0 : slash + 1) != name) return false;
  if (slash == std::string::npos) return true;
  return SameFile(fs.Stat(target.substr(0, slash + 1)), fs.Stat("."));
}

}  // namespace

void RefuseToOverwrite(FileSystem& fs, const Dictionary& dictionary, const std::string& index_path,
                       const BuilderValues& values) {
  RefuseDictionary(fs, dictionary, index_path, values);
  for (int number = 0; number < kMaxTemporaryFiles; ++number) {
    const std::string name = values.temporary_name(number);
    // Any of them may be written, and the spill truncates what it opens.
    RefuseDictionary(fs, dictionary, name, values);
    if (IsTemporaryFile(fs, index_path, name))
      Fail(Format(msg::kIsATemporaryFile, values.name, index_path));
  }
}

}  // namespace dix
