#include "base/console.h"

#include <gtest/gtest.h>

#include <string>

#include "base/counting_format.h"
#include "base/format.h"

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

}  // namespace
}  // namespace dix
