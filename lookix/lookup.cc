/*
 * Answers queries by letting the index narrow the dictionary down to a few lines. FindWords takes
 * words in the form QueryWords makes, walks one slot's list and lets each line's own text decide.
 * FindHanzi scans the dictionary from the slot's first entry and then appends the slot's list.
 * Both pass a slot through SlotFault before using its offsets, and a fault comes back without
 * lines.
 */
#include "lookix/lookup.h"

#include <algorithm>

#include "index_format/entry_lines.h"
#include "index_format/hanzi_slot.h"
#include "index_format/keywords.h"
#include "index_format/lower_case.h"
#include "lookix/slot_checks.h"

namespace dix::lookix {
namespace {

bool IsLetter(char c) {
  return c >= 'a' && c <= 'z';
}

// Whether the line read at `offset` yields every one of `words`.
bool HoldsAll(const DictionaryText& dictionary, uint32_t offset, const IndexLayout& layout,
              const std::vector<std::string>& words, int word_limit,
              std::vector<std::string_view>& keywords) {
  // As the forward builder sees it: one read, lower-cased, up to a NUL.
  std::string text(dictionary.PieceAt(offset, layout));
  std::transform(text.begin(), text.end(), text.begin(), LowerAscii);
  text.resize(std::char_traits<char>::length(text.c_str()));
  ExtractKeywords(text.c_str(), static_cast<int>(text.size()), word_limit, keywords);
  return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
    return std::find(keywords.begin(), keywords.end(), word) != keywords.end();
  });
}

}  // namespace

// The loop runs one step past the end, where a NUL closes the last word. "Don't set DON" gives
// "don" and "set": the lone "t" is too short and the second "don" is a repeat.
std::vector<std::string> QueryWords(std::string_view query) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i <= query.size(); ++i) {
    char c = i < query.size() ? LowerAscii(query[i]) : '\0';
    if (IsLetter(c)) {
      word.push_back(c);
      continue;
    }
    if (word.size() >= 2 && std::find(words.begin(), words.end(), word) == words.end()) {
      words.push_back(word);
    }
    word.clear();
  }
  return words;
}

Lookup FindWords(const IndexImage& index, const DictionaryText& dictionary,
                 const std::vector<std::string>& words, int word_limit) {
  Lookup result;
  // Every word's key must list a line that holds them all; walk the shortest.
  int walk = -1;
  for (const std::string& word : words) {
    const int key = WordHash(word, kWordKeys);
    if (auto fault = SlotFault(index, key, dictionary)) {
      result.fault = fault;
      return result;
    }
    // A matching line is in every word's list, so one list is enough: with lists of 40 and 3 items
    // only 3 lines are read. All the slots are still checked, and on a tie the earlier word's
    // stays.
    if (walk < 0 || index.ItemCount(key) < index.ItemCount(walk)) walk = key;
  }
  std::vector<std::string_view> keywords;
  for (int i = 0; i < index.ItemCount(walk); ++i) {
    const uint32_t offset = index.Item(walk, i);
    if (HoldsAll(dictionary, offset, index.values(), words, word_limit, keywords)) {
      result.lines.push_back(offset);
    }
  }
  return result;
}

Lookup FindHanzi(const IndexImage& index, const DictionaryText& dictionary, uint8_t lead,
                 uint8_t trail) {
  Lookup result;
  const int slot = SlotNumber(lead, trail);
  if (auto fault = SlotFault(index, slot, dictionary)) {
    result.fault = fault;
    return result;
  }
  // A first entry equal to the dictionary's length gives no turns at all. Pieces that get past the
  // tests hold at least two bytes, so `at` always moves on.
  for (uint32_t at = index.FirstEntry(slot); at < dictionary.size();) {
    std::string_view piece = dictionary.PieceAt(at, index.values());
    if (piece.size() < 2 || static_cast<uint8_t>(piece[0]) != lead ||
        static_cast<uint8_t>(piece[1]) != trail) {
      break;
    }
    // A last line without a line feed is never an entry: its read ends the scan.
    if (!IsHandledRead(piece, index.values())) break;
    result.lines.push_back(at);
    at += static_cast<uint32_t>(piece.size());
  }
  for (int i = 0; i < index.ItemCount(slot); ++i) result.lines.push_back(index.Item(slot, i));
  return result;
}

}  // namespace dix::lookix
