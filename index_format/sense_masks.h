// Bitmaps of a line for keyword extraction: which bytes are letters and
// which end a sense, one bit per byte, found 16 bytes at a time with SSE2 or
// byte by byte on other machines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dix {

/// How the bitmaps are made. Both give the same bits.
enum class MaskLanes { kScalar, kSse2 };

/// Whether this build and machine can make bitmaps with `lanes`.
bool LanesAvailable(MaskLanes lanes);
/// The fastest lanes available.
MaskLanes BestLanes();

/// Bit p of word (p - base) / 64 stands for byte p of the text, for every p
/// from base up to the end.
class SenseMasks {
 public:
  SenseMasks() = default;
  SenseMasks(const SenseMasks&) = delete;
  SenseMasks& operator=(const SenseMasks&) = delete;

  int base = 0;                    ///< the position of bit 0
  size_t words = 0;                ///< in each bitmap
  uint64_t* letters = inline_[0];  ///< 'a' .. 'z'
  uint64_t* ends = inline_[1];     ///< "/", line feed, NUL; and the end itself
  uint64_t* starts = inline_[2];   ///< letters after a byte that is none

  /// Room for `words` words of each bitmap.
  void Reserve(size_t words);

 private:
  // Enough for a forward builder's read; longer texts take heap memory.
  static constexpr size_t kInlineWords = 17;
  uint64_t inline_[3][kInlineWords];
  std::vector<uint64_t> heap_;
};

/// Fills `masks` for bytes `from` up to `length` of `text`; the byte at
/// `length` is taken as the end whatever it holds. Reads no byte from
/// `readable` on (bytes past `length` only to ignore them).
/// REQUIRES: 0 <= from <= length < readable; LanesAvailable(lanes).
void MakeSenseMasks(const unsigned char* text, int from, int length, int readable, MaskLanes lanes,
                    SenseMasks& masks);

}  // namespace dix
