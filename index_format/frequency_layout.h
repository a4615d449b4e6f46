// The layout of the frequency file (FREQIX.DIC), the optional companion of
// a dictionary and its two indexes: how common the headword of each entry
// line is, for the rankings, and the word limit its forward index was
// built with. The dictionary and the indexes stay as they are; a reader
// without this file ranks as before. Standard library only.
//
// All numbers little-endian.
//
//   0   8  magic "DIXFREQ\x1A"
//   8   2  version (1)
//  10   2  the forward index's word limit; 0 when not known
//  12   4  the dictionary's size in bytes
//  16   8  Checksum of the whole dictionary
//  24   4  N, the records
//  28   4  B, the buckets: (dictionary size >> 16) + 1
//  32   8  Checksum of everything after the header (directory and records)
//  40   8  Checksum of bytes 0-39
//  48      the directory: B + 1 four-byte record numbers, bucket b's
//          records being [dir[b], dir[b + 1]); dir[B] = N
//          then the records, 4 bytes each, ascending by line offset:
//            2  the line's offset, low 16 bits (bucket b holds the lines
//               that start in [b << 16, (b + 1) << 16))
//            1  the frequency class, 1-255 (FrequencyClass)
//            1  HeadwordCheck of the line's headword
//
// Why keyed by line offset: a lookup knows the offset of every line it
// ranks and nothing else about it (no line number), so the record is found
// by the offset alone, through the directory and a halving within one
// bucket (about 700 records of CC-CEDICT's 64 KiB of lines), without
// reading the dictionary. Lines of no known frequency have no record: a
// record of 4 bytes for each of the others (CC-CEDICT: 87 664 of 118 322
// lines, 351 KB). A small device may read the header and the directory
// (about 1 KB) and then only the bucket a line is in; the reader library
// reads the file whole, once.
//
// What binds the file to its dictionary: its size and checksum, which
// `LOOKIX check` (and LOOKIXD, which reads the whole dictionary anyway)
// compare; and, for a lookup that reads only a few lines, the headword
// check of each record it uses, against the headword of the line read: a
// dictionary changed since shows there as a record that does not fit.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "index_format/little_endian.h"

namespace dix {

/// Frequency file read when none is named, beside the dictionary.
inline constexpr const char* kDefaultFrequencies = "FREQIX.DIC";

/// Where a dictionary's frequency file is looked for when none is named:
/// kDefaultFrequencies in the dictionary's directory.
inline std::string DefaultFrequenciesPath(std::string_view dictionary) {
  const size_t slash = dictionary.rfind('/');
  std::string path(slash == std::string_view::npos ? std::string_view()
                                                   : dictionary.substr(0, slash + 1));
  return path + kDefaultFrequencies;
}

inline constexpr char kFrequencyMagic[8] = {'D', 'I', 'X', 'F', 'R', 'E', 'Q', '\x1A'};
inline constexpr uint16_t kFrequencyVersion = 1;
inline constexpr uint32_t kFrequencyHeaderBytes = 48;
inline constexpr uint32_t kFrequencyRecordBytes = 4;
/// The largest frequency file: a record for every line of the largest
/// dictionary (lines of two bytes at least).
inline constexpr uint64_t kLargestFrequencyFile =
    kFrequencyHeaderBytes + 4ull * ((0xFFFFFFu >> 16) + 2) + 4ull * (0xFFFFFFu / 2 + 1);
/// A bucket holds the lines that start in 2^16 bytes of the dictionary.
inline constexpr int kFrequencyBucketShift = 16;

/// The header's fields, at the offsets above.
struct FrequencyHeader {
  uint16_t version = kFrequencyVersion;
  uint16_t word_limit = 0;
  uint32_t dictionary_size = 0;
  uint64_t dictionary_checksum = 0;
  uint32_t records = 0;
  uint32_t buckets = 0;
  uint64_t body_checksum = 0;
};

/// The buckets of a dictionary of `size` bytes.
inline uint32_t FrequencyBuckets(uint32_t size) {
  return (size >> kFrequencyBucketShift) + 1;
}

/// The checksum of the layout: 64 bits, in four lanes of eight bytes at a
/// time so that it runs at memory speed (a change of any byte or of the
/// length changes it but for chance).
inline uint64_t Checksum(std::string_view bytes, uint64_t seed = 0x6A09E667F3BCC908ull) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t lane[4] = {seed, seed ^ 0xBB67AE8584CAA73Bull, seed ^ 0x3C6EF372FE94F82Bull,
                      seed ^ 0xA54FF53A5F1D36F1ull};
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t n = bytes.size();
  for (; n >= 32; n -= 32, p += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, p + 8 * k, sizeof w);
      if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
      lane[k] = (lane[k] ^ w) * kMultiplier;
      lane[k] ^= lane[k] >> 31;
    }
  }
  uint64_t h = bytes.size() * kMultiplier;
  for (int k = 0; k < 4; ++k) h = (h ^ lane[k]) * kMultiplier, h ^= h >> 29;
  for (; n > 0; --n, ++p) h = (h ^ *p) * 0x100000001B3ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

/// The byte a record holds to tell its line's headword from others: FNV-1a
/// of its bytes, folded to eight bits.
inline uint8_t HeadwordCheck(std::string_view headword) {
  uint32_t h = 2166136261u;
  for (char c : headword) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return static_cast<uint8_t>(h ^ h >> 8 ^ h >> 16 ^ h >> 24);
}

/// The class of a word counted `count` times (count >= 1) in a corpus:
/// 1 + 12 log2(count), so that one class is about 6 % more, at most 255.
inline uint8_t FrequencyClass(uint64_t count) {
  if (count <= 1) return 1;
  const double c = 1.0 + 12.0 * std::log2(static_cast<double>(count));
  return static_cast<uint8_t>(c >= 255.0 ? 255.0 : c);
}

inline void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

inline uint64_t Get64(const uint8_t* p) {
  return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32;
}

/// The header's 48 bytes of `h`, its own checksum included.
inline void PutFrequencyHeader(uint8_t* p, const FrequencyHeader& h) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(kFrequencyMagic[i]);
  p[8] = static_cast<uint8_t>(h.version);
  p[9] = static_cast<uint8_t>(h.version >> 8);
  p[10] = static_cast<uint8_t>(h.word_limit);
  p[11] = static_cast<uint8_t>(h.word_limit >> 8);
  Put32(p + 12, h.dictionary_size);
  Put64(p + 16, h.dictionary_checksum);
  Put32(p + 24, h.records);
  Put32(p + 28, h.buckets);
  Put64(p + 32, h.body_checksum);
  Put64(p + 40, Checksum({reinterpret_cast<const char*>(p), 40}));
}

/// The header of `file` (at least 48 bytes), or why it is none: "" for a
/// sound one.
inline std::string_view GetFrequencyHeader(std::string_view file, FrequencyHeader& h) {
  const auto* p = reinterpret_cast<const uint8_t*>(file.data());
  if (file.size() < kFrequencyHeaderBytes ||
      file.substr(0, 8) != std::string_view(kFrequencyMagic, 8)) {
    return "no frequency file";
  }
  if (Get64(p + 40) != Checksum(file.substr(0, 40))) return "header damaged";
  h.version = static_cast<uint16_t>(p[8] | p[9] << 8);
  if (h.version != kFrequencyVersion) return "a version this reader does not know";
  h.word_limit = static_cast<uint16_t>(p[10] | p[11] << 8);
  h.dictionary_size = Get32(p + 12);
  h.dictionary_checksum = Get64(p + 16);
  h.records = Get32(p + 24);
  h.buckets = Get32(p + 28);
  h.body_checksum = Get64(p + 32);
  return "";
}

}  // namespace dix
