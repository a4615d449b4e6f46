#include "common/dictionary_guard.h"

#include "common/failure.h"
#include "common/format.h"
#include "common/messages.h"

namespace dix {
namespace {

void Refuse(FileSystem& fs, const Dictionary& dictionary, const std::string& path,
            const BuilderValues& values) {
  if (SameFile(dictionary.info(), fs.Stat(path)))
    Fail(Format(msg::kIsTheDictionary, values.name, path));
}

}  // namespace

void RefuseToOverwrite(FileSystem& fs, const Dictionary& dictionary, const std::string& index_path,
                       const BuilderValues& values) {
  Refuse(fs, dictionary, index_path, values);
  // Any of them may be written, and the spill truncates what it opens.
  for (int number = 0; number < kMaxTemporaryFiles; ++number)
    Refuse(fs, dictionary, values.temporary_name(number), values);
}

}  // namespace dix
