#include "lookix/file_bytes.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/format.h"
#include "base/messages.h"
#include "lookix/lookix_error.h"
#include "lookix/lookix_messages.h"

namespace dix::lookix {

std::string ReadFileBytes(FileSystem& fs, const std::string& path, uint64_t limit) {
  std::unique_ptr<ReadableFile> file = fs.OpenForReading(path);
  if (!file) {
    StopWith(kStatusTrouble, Format(dix::msg::kProgramLine, msg::kProgramName,
                                    Format(dix::msg::kFileCantOpen, path)));
  }
  FileInfo info = file->Info();
  if (info.kind != FileKind::kRegular) {
    StopWith(kStatusTrouble, Format(dix::msg::kProgramLine, msg::kProgramName,
                                    Format(dix::msg::kFileNotRegular, path)));
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(std::min(info.size, limit) + 1));
  std::vector<char> chunk(1 << 16);
  // Read to the end instead of trusting the size, which may have changed.
  while (bytes.size() <= limit) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), limit + 1 - bytes.size()));
    long got = file->Read(chunk.data(), want);
    if (got < 0)
      StopWith(kStatusTrouble, Format(dix::msg::kProgramLine, msg::kProgramName,
                                      Format(dix::msg::kFileReadError, path)));
    if (got == 0) break;
    bytes.append(chunk.data(), static_cast<size_t>(got));
  }
  return bytes;
}

check::DictionaryText LoadDictionary(FileSystem& fs, const std::string& path) {
  std::string bytes = ReadFileBytes(fs, path, kLargestDictionary);
  if (bytes.size() > kLargestDictionary) {
    StopWith(kStatusTrouble, Format(dix::msg::kProgramLine, msg::kProgramName,
                                    Format(dix::msg::kFileTooLarge, path)));
  }
  return check::DictionaryText(std::move(bytes));
}

check::IndexImage LoadIndex(FileSystem& fs, const std::string& path, const IndexLayout& values) {
  return check::IndexImage::OfFile(values, std::make_shared<const std::string>(ReadFileBytes(
                                               fs, path, check::IndexImage::LargestIndex(values))));
}

}  // namespace dix::lookix
