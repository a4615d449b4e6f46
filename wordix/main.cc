// WORDIX: builds the English->Chinese (forward) index of a dictionary.
#include "base/console.h"
#include "base/file_system.h"
#include "base/interrupt_cleanup.h"
#include "builder/block_allocator.h"
#include "wordix/wordix_run.h"

int main(int argc, char** argv) {
  dix::RemoveUnfinishedOnInterrupt();
  // Static, like everything main needs: the run itself reports a failure to
  // get memory, and main has nothing that could fail before it.
  static dix::Console console(1);
  dix::PoolAllocator pool;
  return dix::RunWordix(argc, argv, dix::RealFileSystem(), pool, console);
}
