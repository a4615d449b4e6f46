#include "reader/stop_sense_table.h"

#include "index_format/entry_lines.h"
#include "index_format/keywords.h"
#include "index_format/layout.h"
#include "reader/stop_senses.h"

namespace dix::reader {

std::unique_ptr<StopSenseTable> StopSenseTable::Build(DictionaryWindow& window, uint32_t size) {
  // A read that holds a sense of given stop words within a word limit
  // holds a sense of stop words within the largest: with no words asked
  // for, HoldsStopSense says whether a read may ever be found.
  constexpr std::span<const std::string_view> kAny;
  const auto piece = static_cast<uint32_t>(kForwardLayout.read_bytes());
  auto table = std::make_unique<StopSenseTable>();
  uint32_t line = 0;
  for (uint32_t at = 0; at < size;) {
    std::string_view read = window.Bytes(at, piece, DictionaryWindow::kWindowBytes);
    if (window.read_failed()) return nullptr;
    if (size_t lf = read.find('\n'); lf != std::string_view::npos) read = read.substr(0, lf + 1);
    if (!IsHandledRead(read, kForwardLayout)) break;
    if (IsForwardEntry(static_cast<uint8_t>(read[0])) &&
        HoldsStopSense(read, kAny, kLargestWordLimit)) {
      table->reads_.push_back({at, line, static_cast<uint32_t>(table->bytes_.size()),
                               static_cast<uint32_t>(read.size())});
      table->bytes_.append(read);
    }
    at += static_cast<uint32_t>(read.size());
    if (read.back() == '\n') line = at;
  }
  table->reads_.shrink_to_fit();
  table->bytes_.shrink_to_fit();
  return table;
}

void StopSenseTable::Find(std::span<const std::string_view> words, int word_limit,
                          std::vector<Found>& found) const {
  for (const Read& read : reads_) {
    if (!found.empty() && found.back().line == read.line) continue;
    const std::string_view bytes = std::string_view(bytes_).substr(read.bytes_at, read.size);
    if (HoldsStopSense(bytes, words, word_limit)) found.push_back({read.at, read.line});
  }
}

}  // namespace dix::reader
