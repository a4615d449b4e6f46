#include "dicconv/typography.h"

#include <utf8proc.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "dicconv/code_points.h"

namespace dix::dicconv {
namespace {

// Characters of one kind, the ones a GB2312 table may map its own to first:
// iconv tables differ on which code point GB2312's dash and middle dot are.
const std::initializer_list<char32_t> kDashes = {0x2014, 0x2015, 0x2013, 0x2012};
const std::initializer_list<char32_t> kMiddleDots = {0x00B7, 0x30FB, 0x2027};

bool IsMark(char32_t c) {
  utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
         category == UTF8PROC_CATEGORY_ME;
}

/// `text` mapped by utf8proc with `options`; empty when it fails.
std::string Mapped(std::string_view text, int options) {
  utf8proc_uint8_t* mapped = nullptr;
  utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                    static_cast<utf8proc_ssize_t>(text.size()), &mapped,
                                    static_cast<utf8proc_option_t>(options));
  std::string result;
  if (n >= 0) result.assign(reinterpret_cast<const char*>(mapped), static_cast<size_t>(n));
  std::free(mapped);
  return result;
}

/// The character of `c`'s kind that GB2312 has, 0 when `c` has no kind or
/// GB2312 none of it.
char32_t SameKind(char32_t c, Gb2312Encoder& encoder) {
  for (const auto& kind : {kDashes, kMiddleDots}) {
    bool member = false;
    for (char32_t k : kind) member = member || k == c;
    if (!member) continue;
    for (char32_t k : kind) {
      if (encoder.Has(k)) return k;
    }
  }
  return 0;
}

/// What `cluster` (a character and the marks after it) becomes, or the
/// cluster itself when nothing GB2312 has stands for it.
std::string Rendered(std::string_view cluster, char32_t first, Gb2312Encoder& encoder) {
  std::string composed = Mapped(cluster, UTF8PROC_STABLE | UTF8PROC_COMPOSE);
  if (!composed.empty() && encoder.Encodes(composed)) return composed;
  std::string plain;
  if (char32_t same = SameKind(first, encoder)) {
    AppendUtf8(same, plain);
    return plain;
  }
  plain =
      Mapped(cluster, UTF8PROC_STABLE | UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK | UTF8PROC_LUMP);
  if (encoder.Encodes(plain)) return plain;
  return std::string(cluster);
}

}  // namespace

std::string PlainTypography(std::string_view senses, Gb2312Encoder& encoder) {
  const std::vector<CodePoint> text = CodePoints(senses);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t end = i + 1;
    bool lacking = !encoder.Has(text[i].value);
    while (end < text.size() && IsMark(text[end].value)) {
      lacking = lacking || !encoder.Has(text[end].value);
      ++end;
    }
    std::string_view cluster =
        senses.substr(text[i].at, text[end - 1].at + text[end - 1].size - text[i].at);
    if (lacking) {
      out += Rendered(cluster, text[i].value, encoder);
    } else {
      out += cluster;
    }
    i = end;
  }
  return out;
}

}  // namespace dix::dicconv
