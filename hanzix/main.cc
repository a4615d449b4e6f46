// HANZIX: builds the Chinese->English (reverse) index of a dictionary.
#include "common/block_allocator.h"
#include "common/console.h"
#include "common/file_system.h"
#include "common/interrupt_cleanup.h"
#include "hanzix/hanzix_run.h"

int main(int argc, char** argv) {
  dix::RemoveUnfinishedOnInterrupt();
  // Static, like everything main needs: the run itself reports a failure to
  // get memory, and main has nothing that could fail before it.
  static dix::Console console(1);
  dix::PoolAllocator pool;
  return dix::RunHanzix(argc, argv, dix::RealFileSystem(), pool, console);
}
