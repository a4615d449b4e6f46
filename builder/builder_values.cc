#include "builder/builder_values.h"

#include "base/format.h"
#include "base/messages.h"

namespace dix {

namespace {

BuilderValues Forward() {
  BuilderValues v{kForwardLayout};
  v.name = "WORDIX";
  v.duplicate_stores_again = false;
  v.report_names_keyword = true;
  v.too_many_message = msg::kForwardTooMany;
  v.overflow_message = msg::kForwardOverflow;
  v.overflow_names_qwm = false;
  v.join_report = msg::kForwardJoinReport;
  v.join_report_first = false;
  return v;
}

BuilderValues Reverse() {
  BuilderValues v{kReverseLayout};
  v.name = "HANZIX";
  v.duplicate_stores_again = true;
  v.report_names_keyword = false;
  v.too_many_message = msg::kReverseTooMany;
  v.overflow_message = msg::kReverseOverflow;
  v.overflow_names_qwm = true;
  v.join_report = msg::kReverseJoinReport;
  v.join_report_first = true;
  return v;
}

}  // namespace

const BuilderValues kForwardBuilder = Forward();
const BuilderValues kReverseBuilder = Reverse();

std::string BuilderValues::temporary_name(int number) const {
  return Format("%s.%03d", name, number);
}

}  // namespace dix
