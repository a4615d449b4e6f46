#include "builder/dictionary.h"

namespace dix {

Dictionary::Dictionary(FileSystem& fs, const std::string& path, const BuilderValues& values)
    : values_(values), path_(path), file_(fs.OpenForReading(path)) {
  if (!file_) Fail(Format(msg::kProgramLine, values.name, Format(msg::kFileCantOpen, path)));
  info_ = file_->Info();
  if (info_.kind != FileKind::kRegular)
    Fail(Format(msg::kProgramLine, values.name, Format(msg::kFileNotRegular, path)));
  if (info_.size > kLargestDictionary)
    Fail(Format(msg::kProgramLine, values.name, Format(msg::kFileTooLarge, path)));
  reader_ = std::make_unique<LineReader>(*file_, size_t{1} << 16,
                                         static_cast<size_t>(values.line_buffer + kLineSlack));
}

}  // namespace dix
