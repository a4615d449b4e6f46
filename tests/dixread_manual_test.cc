// dixread(3) describes the whole C API: every function, type and constant
// the header declares is named in the manual page.
#ifdef DIX_READER_HEADER

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "tests/test_support.h"

namespace dix::test {
namespace {

TEST(DixreadManualTest, NamesEveryFunctionTypeAndConstantOfTheHeader) {
  const std::string header = ReadFile(DIX_READER_HEADER);
  const std::string manual = ReadFile(DIX_LIBRARY_MANUAL);
  // Functions and types (dix_...), and constants (#define DIX_...).
  const std::regex name(R"(\b(dix_[a-z0-9_]+)\b|#define\s+(DIX_[A-Z0-9_]+))");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(header.begin(), header.end(), name);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
  }
  ASSERT_GT(names.size(), 20u) << "the header's names were not found";
  for (const std::string& n : names) {
    EXPECT_NE(manual.find(n), std::string::npos) << "man/dixread.3 does not name " << n;
  }
}

}  // namespace
}  // namespace dix::test

#endif  // DIX_READER_HEADER
