// LOOKIX: looks words and hanzi up through the indexes WORDIX and HANZIX
// write, checks an index against its dictionary, and dumps an index.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "base/console.h"
#include "base/file_system.h"
#include "base/interrupt_cleanup.h"
#include "lookix/lookix_run.h"

int main(int argc, char** argv) {
  dix::WriteErrorsPastTheFileSizeLimit();
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  dix::lookix::Terminal terminal;
  // glibc's name of ASCII, the C and POSIX locales' character set.
  terminal.utf8 = std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
  terminal.tty = isatty(1) == 1;
  dix::Console out(1);
  dix::Console err(2);
  return dix::lookix::RunLookix(argc, argv, dix::RealFileSystem(), terminal, out, err);
}
