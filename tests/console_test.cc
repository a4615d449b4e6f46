#include "base/console.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/counting_format.h"
#include "base/format.h"
#include "tests/under_asan.h"

namespace dix {
namespace {

// Messages keep their order whatever their size: small ones share the
// buffer, one larger than the buffer goes out on its own.
TEST(ConsoleTest, KeepsOrderAcrossBufferFillsAndHugeMessages) {
  Console console(-1);
  std::string expected;
  CountingFormat progress("entry=%ld line=%ld \r");
  const std::string huge(200000, 'h');
  for (int i = 0; i < 20000; ++i) {
    console.Print(progress, i, i + 1);
    expected += Format("entry=%ld line=%ld \r", i, i + 1);
    if (i % 5000 == 0) {
      console.Print("[%s]\n", huge);
      expected += "[" + huge + "]\n";
    }
  }
  EXPECT_EQ(console.captured(), expected);
}

// A console that captures, destroyed while a failure unwinds with no heap
// left: its last flush loses the output instead of throwing (a throw from
// a destructor then ends the process), as when a check in memory runs out
// of it.
TEST(ConsoleTest, CapturingConsoleOutOfMemoryLosesOutput) {
#ifdef DIX_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than any useful limit";
#endif
  EXPECT_EXIT(
      {
        auto held = std::make_unique<Console>(-1);
        struct rlimit rl;
        ::getrlimit(RLIMIT_AS, &rl);
        // Every byte of the heap taken, under a limit that stops it growing.
        rl.rlim_cur = 1ull << 30;
        ::setrlimit(RLIMIT_AS, &rl);
        void* taken = nullptr;  // each block holds the one before
        for (size_t size = 1 << 20; size >= 16;) {
          void* block = std::malloc(size);
          if (block == nullptr) {
            size /= 2;
            continue;
          }
          *static_cast<void**>(block) = taken;
          taken = block;
        }
        try {
          const std::unique_ptr<Console> console = std::move(held);
          console->Write("a message that needs heap to be kept\n");
          throw 1;
        } catch (int) {
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace dix
