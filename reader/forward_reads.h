// The dictionary's reads as the forward builder makes them, with their
// keywords: the one walk the reader's word tables are built from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "index_format/entry_lines.h"
#include "index_format/keywords.h"
#include "index_format/layout.h"

namespace dix::reader {

/// Where an entry read lies in the dictionary.
struct ForwardRead {
  size_t line;  ///< where its line starts
  size_t from;  ///< where the read starts
  size_t size;
};

/// Calls `visit(read, keywords)` for each entry read of the lines from
/// `begin` to `end` (line starts, or the end) of the dictionary `bytes`
/// that the forward builder indexes, in order, with the read's keywords
/// under `word_limit`. The builder reads a long line in pieces, each
/// handled as a line.
template <typename Visit>
void ForEachForwardRead(std::string_view bytes, size_t begin, size_t end, int word_limit,
                        Visit&& visit) {
  KeywordList keywords;
  // A read with its NUL and the block of readable bytes the extraction
  // wants after it.
  constexpr size_t kPiece = kForwardLayout.read_bytes();
  constexpr size_t kSlack = 64;
  std::vector<char> read(kPiece + 1 + kSlack, '\0');
  for (size_t at = begin; at < end;) {
    size_t line_end = bytes.find('\n', at);
    line_end = line_end == std::string_view::npos ? bytes.size() : line_end + 1;
    for (size_t from = at; from < line_end; from += kPiece) {
      const std::string_view piece = bytes.substr(from, std::min(kPiece, line_end - from));
      if (!IsHandledRead(piece, kForwardLayout)) break;
      if (!IsForwardEntry(static_cast<uint8_t>(piece[0]))) continue;
      std::memcpy(read.data(), piece.data(), piece.size());
      read[piece.size()] = '\0';
      keywords.Extract(read.data(), static_cast<int>(piece.size()), word_limit,
                       static_cast<int>(piece.size() + 1 + kSlack));
      visit(ForwardRead{at, from, piece.size()}, std::as_const(keywords));
    }
    at = line_end;
  }
}

/// The same for every line of `bytes`.
template <typename Visit>
void ForEachForwardRead(std::string_view bytes, int word_limit, Visit&& visit) {
  ForEachForwardRead(bytes, 0, bytes.size(), word_limit, std::forward<Visit>(visit));
}

}  // namespace dix::reader
