/*
 * Lays the lines of all keys end to end in one buffer and records where each starts, so that Print
 * sends any range in one write.
 */
#include "builder/key_lines.h"

#include "base/counting_format.h"

namespace dix {

KeyLines::KeyLines(std::string_view format, int keys) : format_(format), keys_(keys) {
  // The last key has the most digits, so its line is the longest.
  CountingFormat counting(format_);
  std::unique_ptr<char[]> line(new char[counting.bound()]);
  longest_ = static_cast<size_t>(counting.Write(line.get(), keys > 0 ? keys - 1 : 0) - line.get());
  // A line starts at most `longest_` bytes per earlier key in, so the last Write still has bound()
  // bytes ahead.
  text_.reset(new char[longest_ * static_cast<size_t>(keys) + counting.bound()]);
  starts_.reset(new uint32_t[static_cast<size_t>(keys) + 1]);
}

void KeyLines::Make() {
  // Reads the view again: its text must outlive the constructor.
  CountingFormat counting(format_);
  char* at = text_.get();
  for (int key = 0; key < keys_; ++key) {
    starts_[static_cast<size_t>(key)] = static_cast<uint32_t>(at - text_.get());
    at = counting.Write(at, key);
  }
  // With "%d\r" and 3 keys the starts are 0, 2, 4, 6; Print(1, 3) writes 4 bytes from 2.
  starts_[static_cast<size_t>(keys_)] = static_cast<uint32_t>(at - text_.get());
  made_ = true;
}

void KeyLines::Print(Console& console, int from, int to) {
  if (from >= to) return;
  if (!made_) Make();
  const uint32_t begin = starts_[static_cast<size_t>(from)];
  console.Write({text_.get() + begin, starts_[static_cast<size_t>(to)] - begin});
}

}  // namespace dix
