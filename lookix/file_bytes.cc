/*
 * Reads whole files into memory and turns an input fault into a message and a stop with
 * kStatusTrouble. An oversized dictionary is refused here, while an oversized index goes on to
 * IndexImage.
 */
#include "lookix/file_bytes.h"

#include <memory>

#include "base/format.h"
#include "base/input_file.h"
#include "base/messages.h"
#include "lookix/lookix_error.h"
#include "lookix/lookix_messages.h"

namespace dix::lookix {
namespace {

[[noreturn]] void Refuse(InputFault fault, const std::string& path) {
  StopWith(kStatusTrouble,
           Format(dix::msg::kProgramLine, msg::kProgramName, Format(InputFaultText(fault), path)));
}

}  // namespace

std::string ReadFileBytes(FileSystem& fs, const std::string& path, uint64_t limit) {
  std::string bytes;
  FileInfo info;
  // The extra byte shows an overrun: with limit 0xFFFFFF, a result of 0x1000000 bytes means the
  // file is too large.
  const InputFault fault = ReadInput(fs, path, limit + 1, bytes, info);
  if (fault != InputFault::kNone) Refuse(fault, path);
  return bytes;
}

check::DictionaryText LoadDictionary(FileSystem& fs, const std::string& path) {
  std::string bytes = ReadFileBytes(fs, path, kLargestDictionary);
  // Three-byte offsets set this bound; a dictionary of exactly 0xFFFFFF bytes still passes.
  if (bytes.size() > kLargestDictionary) Refuse(InputFault::kTooLarge, path);
  return check::DictionaryText(std::move(bytes));
}

check::IndexImage LoadIndex(FileSystem& fs, const std::string& path, const IndexLayout& values) {
  return check::IndexImage::OfFile(values, std::make_shared<const std::string>(ReadFileBytes(
                                               fs, path, check::IndexImage::LargestIndex(values))));
}

}  // namespace dix::lookix
