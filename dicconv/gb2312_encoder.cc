#include "dicconv/gb2312_encoder.h"

#include <iconv.h>

#include <cerrno>

#include "common/failure.h"
#include "dicconv/code_points.h"
#include "dicconv/dicconv_messages.h"

namespace dix::dicconv {
namespace {

const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

}  // namespace

Gb2312Encoder::Gb2312Encoder() {
  iconv_t cd = iconv_open("GB2312", "UTF-8");
  if (cd == kNoHandle) Fail(msg::kNoConverter);
  handle_ = cd;
}

Gb2312Encoder::~Gb2312Encoder() {
  iconv_close(static_cast<iconv_t>(handle_));
}

bool Gb2312Encoder::Append(std::string_view utf8, std::string& out) {
  iconv_t cd = static_cast<iconv_t>(handle_);
  const size_t before = out.size();
  // GB2312 needs no more bytes than UTF-8 for the same text (ASCII stays one
  // byte, the rest becomes two from two or more); twice that is ample room.
  const size_t room = 2 * utf8.size();
  out.resize(before + room);
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* to = out.data() + before;
  size_t to_left = room;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  bool ok = iconv(cd, &in, &in_left, &to, &to_left) != static_cast<size_t>(-1) && in_left == 0;
  if (ok) ok = iconv(cd, nullptr, nullptr, &to, &to_left) != static_cast<size_t>(-1);
  out.resize(ok ? static_cast<size_t>(to - out.data()) : before);
  return ok;
}

bool Gb2312Encoder::Encodes(std::string_view utf8) {
  scratch_.clear();
  return Append(utf8, scratch_);
}

bool Gb2312Encoder::Has(char32_t c) {
  auto [at, added] = has_.try_emplace(c, false);
  if (added) {
    std::string utf8;
    AppendUtf8(c, utf8);
    at->second = Encodes(utf8);
  }
  return at->second;
}

}  // namespace dix::dicconv
