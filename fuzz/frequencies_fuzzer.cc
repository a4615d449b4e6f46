// The frequency file on arbitrary bytes, against an arbitrary dictionary:
// Load accepts it or says why, no read goes outside it, and a file Load and
// the whole-dictionary check both accept never refuses a line a lookup asks
// about, and gives every line its own record's class.
//
// Input: three bytes of dictionary length, the dictionary, then the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/memory_file.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/oracle.h"
#include "index_format/lookup_headword.h"
#include "reader/dixread.h"
#include "reader/frequencies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dix::fuzz::FuzzInput input(data, size);
  const std::string dictionary = input.Bytes(input.Little(3));
  auto bytes = std::make_shared<const std::string>(input.Bytes(size));
  std::unique_ptr<dix::ReadableFile> file = dix::ReadableBytes(bytes);
  std::unique_ptr<dix::reader::Frequencies> f;
  const dix::reader::Status s =
      dix::reader::Frequencies::Load(*file, "F", static_cast<uint32_t>(dictionary.size()), f);
  dix::fuzz::Require(s.code == DIX_OK || s.code == DIX_EDAMAGED, "Load gave another code",
                     s.message);
  dix::fuzz::Require((s.code == DIX_OK) == (f != nullptr), "Load's code and file disagree");
  if (!f) return 0;
  const bool fits = f->Misfit(dictionary, "D").empty();
  for (size_t at = 0; at < dictionary.size();) {
    const std::string_view line = std::string_view(dictionary).substr(at);
    const int c = f->Of(static_cast<uint32_t>(at), dix::LookupHeadword(line));
    dix::fuzz::Require(c >= dix::reader::Frequencies::kDamaged && c <= 255, "class out of range");
    if (fits && line[0] > '\xA0') {
      dix::fuzz::Require(c >= 0, "a file that fits refused a line");
    }
    const size_t lf = dictionary.find('\n', at);
    at = lf == std::string::npos ? dictionary.size() : lf + 1;
  }
  if (fits) {
    for (uint32_t i = 0; i < f->header().records; ++i) {
      const uint32_t at = f->OffsetOf(i);
      const int c = f->Of(at, dix::LookupHeadword(std::string_view(dictionary).substr(at)));
      dix::fuzz::Require(c == f->ClassOf(i), "a record's line has another class");
    }
  }
  return 0;
}
