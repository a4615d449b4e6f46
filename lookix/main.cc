// LOOKIX: looks words and hanzi up through the indexes WORDIX and HANZIX
// write, checks an index against its dictionary, and dumps an index.
#include <langinfo.h>

#include <clocale>
#include <cstring>

#include "common/console.h"
#include "common/file_system.h"
#include "lookix/lookix_run.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  dix::Console out(1);
  dix::Console err(2);
  return dix::lookix::RunLookix(argc, argv, dix::RealFileSystem(), utf8, out, err);
}
