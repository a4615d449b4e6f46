#include "common/dictionary_guard.h"

#include "common/failure.h"
#include "common/format.h"
#include "common/messages.h"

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

  for (int number = 0; number < kMaxTemporaryFiles; ++number) {
    const std::string name = values.temporary_name(number);
    const FileInfo temporary = fs.Stat(name);
    // Any of them may be written, and the spill truncates what it opens.
    if (SameFile(dictionary.info(), temporary))
      Fail(Format(msg::kIsTheDictionary, values.name, name));
    if (SameFile(index, temporary) || (in_working_directory && base == name))
      Fail(Format(msg::kIsATemporaryFile, values.name, index_path));
  }
}

}  // namespace dix
