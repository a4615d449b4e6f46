/*
 * Fills the two tables that steer the shared build code, and derives the trailer text and
 * temporary file names from them.
 */
#include "common/builder_values.h"

#include "common/format.h"
#include "common/messages.h"

namespace dix {

// 9999 keys make 10000 table entries, so the first slot starts at byte 40000.
const BuilderValues kForwardBuilder = {
    .name = "WORDIX",
    .default_index = "WORDIX.DIC",
    .keys = 9999,
    .line_buffer = 1024,
    .first_entry_field = false,
    .table_end_entry = true,
    .duplicate_stores_again = false,
    .report_names_keyword = true,
    .temporary_pattern = "WORDIX.%03d",
    .too_many_message = msg::kForwardTooMany,
    .overflow_message = msg::kForwardOverflow,
    .overflow_names_qwm = false,
    .join_report = msg::kForwardJoinReport,
    .join_report_first = false,
};

// 6769 keys make a table of 27080 bytes. An empty list still takes 3 bytes here, for its
// first-entry field.
const BuilderValues kReverseBuilder = {
    .name = "HANZIX",
    .default_index = "HANZIX.DIC",
    .keys = 6769,
    .line_buffer = 2048,
    .first_entry_field = true,
    .table_end_entry = false,
    .duplicate_stores_again = true,
    .report_names_keyword = false,
    .temporary_pattern = "HANZIX.%03d",
    .too_many_message = msg::kReverseTooMany,
    .overflow_message = msg::kReverseOverflow,
    .overflow_names_qwm = true,
    .join_report = msg::kReverseJoinReport,
    .join_report_first = true,
};

std::string BuilderValues::trailer_notice() const {
  return Format("%s Copyright (C) 1998. All rights reserved.", default_index);
}

// The number is padded to three digits: 7 gives WORDIX.007 in the forward builder.
std::string BuilderValues::temporary_name(int number) const {
  return Format(temporary_pattern, number);
}

}  // namespace dix
