#include "builder/headword_encoding.h"

#include "base/messages.h"

namespace dix {

void HeadwordEncoding::Warn(Console& console, const char* program,
                            const std::string& dictionary) const {
  if (strange_ == 0) return;
  console.Print(msg::kNotGb2312Warning, program, dictionary, strange_,
                static_cast<long>(first_strange_));
}

}  // namespace dix
