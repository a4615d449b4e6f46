// WORDIX: builds the English->Chinese (forward) index of a dictionary.
#include "common/block_allocator.h"
#include "common/console.h"
#include "common/file_system.h"
#include "common/interrupt_cleanup.h"
#include "wordix/wordix_run.h"

int main(int argc, char** argv) {
  dix::RemoveUnfinishedOnInterrupt();
  dix::Console console(1);
  dix::PoolAllocator pool;
  return dix::RunWordix(argc, argv, dix::RealFileSystem(), pool, console);
}
