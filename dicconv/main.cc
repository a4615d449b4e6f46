// DICCONV: converts a CC-CEDICT-style UTF-8 dictionary for the index builders.
#include "common/console.h"
#include "common/file_system.h"
#include "dicconv/dicconv_run.h"

int main(int argc, char** argv) {
  dix::Console console(1);
  return dix::dicconv::RunDicconv(argc, argv, dix::RealFileSystem(), console);
}
