/* iconv_open as a C library without its Chinese modules gives it: no
 * conversion from or to GB2312 or GB18030, every other as usual. Preloaded
 * into a program under test (LD_PRELOAD) to make its conversions fail. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <iconv.h>
#include <string.h>

iconv_t iconv_open(const char* to, const char* from) {
  if (strncmp(to, "GB", 2) == 0 || strncmp(from, "GB", 2) == 0) {
    errno = EINVAL;
    return (iconv_t)-1;
  }
  iconv_t (*next)(const char*, const char*) =
      (iconv_t(*)(const char*, const char*))dlsym(RTLD_NEXT, "iconv_open");
  return next == NULL ? (iconv_t)-1 : next(to, from);
}
