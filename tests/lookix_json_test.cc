// The JSON form of a dictionary line.
#ifdef DIX_LOOKIX_PATH

#include <gtest/gtest.h>

#include "lookix/json_line.h"

namespace dix::lookix {
namespace {

TEST(JsonLineTest, PartsOfALineBecomeFieldsInUtf8) {
  struct Case {
    std::string line;
    std::string json;
  };
  const Case cases[] = {
      {"\xB4\xF3 [da4] /big/large/\n",
       R"({"offset":7,"headword":"大","reading":"da4","senses":["big","large"]})"},
      // Quotes, backslashes and control bytes escaped; CR LF and empty senses gone.
      {"\xB4\xF3 [a\"b] /say \"hi\"/back\\slash//tab\there/\r\n",
       R"({"offset":7,"headword":"大","reading":"a\"b","senses":["say \"hi\"","back\\slash","tab\u0009here"]})"},
      // No reading, no line feed, a last sense without its slash.
      {"\xB4\xF3 /big/large",
       R"({"offset":7,"headword":"大","reading":"","senses":["big","large"]})"},
      // A byte GB2312 cannot read shows as "?".
      {"\xB4\xF3\xFF [x] /y/\n", R"({"offset":7,"headword":"大?","reading":"x","senses":["y"]})"},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonLine(7, c.line), c.json + "\n") << c.line;
}

TEST(JsonLineTest, MarksGoToTheReadingAndTheReferences) {
  // 狗 [gou3] /dog/CL:只[zhi1]/
  const std::string line = "\xB9\xB7 [gou3] /dog/CL:\xD6\xBB[zhi1]/\n";
  EXPECT_EQ(JsonLine(7, line, true),
            R"({"offset":7,"headword":"狗","reading":"gǒu","senses":["dog","CL:只[zhī]"]})"
            "\n");
  EXPECT_EQ(JsonLine(7, line, false),
            R"({"offset":7,"headword":"狗","reading":"gou3","senses":["dog","CL:只[zhi1]"]})"
            "\n");
}

}  // namespace
}  // namespace dix::lookix

#endif  // DIX_LOOKIX_PATH
