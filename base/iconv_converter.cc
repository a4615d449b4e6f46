#include "base/iconv_converter.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>

namespace dix {
namespace {

// More than the C library needs to load and open a converter module, and
// above the size the heap serves from its own pages, so that it is asked of
// the system as the module's mappings are.
constexpr size_t kConverterRoom = 256 << 10;

// Whether `bytes` can be had now (malloc, not new: no new handler, no throw).
bool RoomFor(size_t bytes) {
  void* volatile probe = std::malloc(bytes);
  if (probe == nullptr) return false;
  std::free(probe);
  return true;
}

}  // namespace

IconvConverter::IconvConverter(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  ok_ = cd != reinterpret_cast<iconv_t>(-1);
  handle_ = cd;
  // A module that cannot be mapped for lack of memory is reported as a
  // conversion the library does not have (EINVAL), not as ENOMEM: told
  // apart by whether memory can be had at all.
  if (!ok_) out_of_memory_ = errno == ENOMEM || !RoomFor(kConverterRoom);
}

IconvConverter::~IconvConverter() {
  if (ok_) iconv_close(static_cast<iconv_t>(handle_));
}

bool IconvConverter::Append(std::string_view text, std::string& out, const char* replacement) {
  iconv_t cd = static_cast<iconv_t>(handle_);
  const size_t before = out.size();
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buffer[512];
  for (bool ended = false; !ended;) {
    char* put = buffer;
    size_t room = sizeof buffer;
    size_t done;
    if (in_left > 0) {
      done = iconv(cd, &in, &in_left, &put, &room);
    } else {
      // A last call without input ends a shift sequence, if any.
      done = iconv(cd, nullptr, nullptr, &put, &room);
      ended = done != static_cast<size_t>(-1);
    }
    out.append(buffer, static_cast<size_t>(put - buffer));
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (replacement == nullptr || in_left == 0) {
      out.resize(before);
      return false;
    }
    out.append(replacement);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    ++in;
    --in_left;
  }
  return true;
}

}  // namespace dix
