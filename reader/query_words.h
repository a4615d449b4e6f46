// An English query taken apart as the forward builder takes a sense apart:
// the words a lookup asks the index for.
#pragma once

#include <string_view>
#include <vector>

namespace dix {

/// Sets `runs` to the runs of letters of `lowered` (the query in lower
/// case) and `words` to those a lookup asks for, each once: words of two
/// letters or more, and in a query of several words not the stop words --
/// unless it has nothing else: then its stop words, a leading "to" left
/// aside ("to take" asks for "take", as a sense "to take" is "take").
void TakeQueryApart(std::string_view lowered, std::vector<std::string_view>& runs,
                    std::vector<std::string_view>& words);

}  // namespace dix
