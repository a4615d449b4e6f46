#include "builder/dictionary.h"

#include "base/input_file.h"

namespace dix {

Dictionary::Dictionary(FileSystem& fs, const std::string& path, const BuilderValues& values)
    : values_(values), path_(path) {
  Input input = OpenInput(fs, path, kLargestDictionary);
  if (input.fault != InputFault::kNone)
    Fail(Format(msg::kProgramLine, values.name, Format(InputFaultText(input.fault), path)));
  file_ = std::move(input.file);
  info_ = input.info;
  reader_ = std::make_unique<LineReader>(*file_, size_t{1} << 16,
                                         static_cast<size_t>(values.line_buffer + kLineSlack));
}

}  // namespace dix
