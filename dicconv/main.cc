// DICCONV: converts a CC-CEDICT-style UTF-8 dictionary for the index builders.
#include "base/console.h"
#include "base/file_system.h"
#include "base/interrupt_cleanup.h"
#include "dicconv/dicconv_run.h"

int main(int argc, char** argv) {
  // An interrupted conversion leaves no unfinished dictionary beside the output.
  dix::RemoveUnfinishedOnInterrupt();
  dix::Console console(1);
  return dix::dicconv::RunDicconv(argc, argv, dix::RealFileSystem(), console);
}
