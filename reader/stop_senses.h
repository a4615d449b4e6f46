// Senses made of stop words alone ("to take", "to go", "to be"). The forward
// index holds a stop word only where it is a sense by itself, so such senses
// are found by reading the dictionary; they are few, and the words they hold
// are among the commonest a learner looks up.
#pragma once

#include <span>
#include <string_view>

namespace dix {

/// Whether every word of `query` (lower case, two letters or more) is a
/// stop word: a query the forward index cannot answer beyond senses of one
/// stop word alone.
bool OnlyStopWords(std::span<const std::string_view> query);

/// Whether the entry line (or read of one) `line` has a sense -- between
/// "/" and "/" or the line feed -- of at most `word_limit` words, whose
/// words of two letters or more are all stop words, and which holds every
/// word of `query` (lower case) in any case.
bool HoldsStopSense(std::string_view line, std::span<const std::string_view> query, int word_limit);

}  // namespace dix
