// The floor for peak memory: a program linked like the builders that only
// opens the dictionary, and reads nothing.
#include "base/file_system.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  auto file = dix::RealFileSystem().OpenForReading(argv[1]);
  return file ? 0 : 1;
}
