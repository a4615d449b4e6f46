// Randomly damaged indexes fed to LOOKIX: check must find a fault in every
// one, and no command may crash or read outside the files (the sanitizer
// build runs this too). The damage is drawn from a fixed seed.
#ifdef DIX_LOOKIX_PATH

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "check/memory_file_system.h"
#include "tests/lookix_test_helpers.h"
#include "tests/test_support.h"

namespace dix::lookix_test {
namespace {

using check::MemoryFileSystem;

constexpr int kRounds = 300;
constexpr size_t kTrailer = 51;

class Damager {
 public:
  Damager(uint32_t seed, const std::string& dictionary, size_t table_bytes)
      : rng_(seed), table_bytes_(table_bytes) {
    size_t at = 0;
    for (const std::string& line : Lines(dictionary)) {
      line_starts_.push_back(static_cast<uint32_t>(at));
      at += line.size();
    }
  }

  /// Damages `bytes` in one to three ways; the result always differs.
  void Damage(std::string& bytes) {
    const std::string original = bytes;
    while (bytes == original) {
      const int times = Below(3) + 1;
      for (int i = 0; i < times && !bytes.empty(); ++i) DamageOnce(bytes);
    }
  }

 private:
  int Below(size_t n) {
    return static_cast<int>(std::uniform_int_distribution<size_t>(0, n - 1)(rng_));
  }
  size_t Between(size_t low, size_t high) {  // high excluded; low when empty
    return high > low ? low + static_cast<size_t>(Below(high - low)) : low;
  }
  size_t SlotsEnd(const std::string& bytes) const {
    return bytes.size() > kTrailer ? bytes.size() - kTrailer : 0;
  }

  void DamageOnce(std::string& bytes) {
    const size_t size = bytes.size();
    const size_t slots_end = std::max(SlotsEnd(bytes), table_bytes_);
    switch (Below(9)) {
      case 0:  // bits anywhere
        bytes[Between(0, size)] ^= static_cast<char>(1 << Below(8));
        break;
      case 1:  // a bit of the table
        bytes[Between(0, std::min(size, table_bytes_))] ^= static_cast<char>(1 << Below(8));
        break;
      case 2:  // a bit of a slot
        if (slots_end < size)
          bytes[Between(table_bytes_, slots_end)] ^= static_cast<char>(1 << Below(8));
        break;
      case 3:  // cut short
        bytes.resize(Between(0, size));
        break;
      case 4:  // bytes added
        for (int n = Below(100) + 1; n > 0; --n) bytes.push_back(static_cast<char>(Below(256)));
        break;
      case 5: {  // a table entry replaced, often by one that looks right
        size_t entry = 4 * Between(0, std::min(size, table_bytes_) / 4);
        uint32_t value = static_cast<uint32_t>(rng_());
        if (Below(2) == 0) value = 0x19980000u + static_cast<uint32_t>(Between(0, size + 8));
        for (int i = 0; i < 4 && entry + static_cast<size_t>(i) < size; ++i) {
          bytes[entry + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
        }
        break;
      }
      case 6: {  // an item pointed at another line of the dictionary
        if (slots_end <= table_bytes_ + 3 || slots_end > size) break;
        size_t item = table_bytes_ + 3 * Between(0, (slots_end - table_bytes_) / 3);
        uint32_t value = line_starts_[Between(0, line_starts_.size())];
        for (int i = 0; i < 3; ++i)
          bytes[item + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
        break;
      }
      case 7: {  // two items swapped
        if (slots_end <= table_bytes_ + 6 || slots_end > size) break;
        size_t count = (slots_end - table_bytes_) / 3;
        size_t a = table_bytes_ + 3 * Between(0, count);
        size_t b = table_bytes_ + 3 * Between(0, count);
        for (int i = 0; i < 3; ++i)
          std::swap(bytes[a + static_cast<size_t>(i)], bytes[b + static_cast<size_t>(i)]);
        break;
      }
      default: {  // a run of random bytes
        size_t at = Between(0, size);
        for (int n = Below(16) + 1; n > 0 && at < size; --n, ++at)
          bytes[at] = static_cast<char>(Below(256));
        break;
      }
    }
  }

  std::mt19937 rng_;
  size_t table_bytes_;
  std::vector<uint32_t> line_starts_;
};

// A lookup on a damaged index may still succeed where the damage does not
// reach; then it prints lines of the dictionary and nothing else.
void ExpectSaneLookup(const Outcome& r, const std::set<std::string>& lines) {
  ASSERT_GE(r.status, 0);
  ASSERT_LE(r.status, 2);
  if (r.status != 0) {
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
    return;
  }
  EXPECT_EQ(r.err, "");
  for (const std::string& line : Lines(r.out)) EXPECT_EQ(lines.count(line), 1u) << line;
}

TEST(LookixFuzzTest, EveryDamagedIndexGetsAMessageAndNoCrash) {
  ScratchDir dir;
  BuildSample(dir);
  const std::string dictionary = ReadFile(dir / "NUVRA.DIC");
  const std::string indexes[2] = {ReadFile(dir / "WORDIX.DIC"), ReadFile(dir / "HANZIX.DIC")};
  const std::vector<std::string> lines = Lines(dictionary);
  const std::set<std::string> line_set(lines.begin(), lines.end());
  Damager damagers[2] = {Damager(1998, dictionary, 40000), Damager(2024, dictionary, 27080)};

  for (int round = 0; round < kRounds; ++round) {
    const int kind = round % 2;
    std::string damaged = indexes[kind];
    damagers[kind].Damage(damaged);
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(damaged.size()) +
                 " bytes");

    MemoryFileSystem fs;
    fs.Put("NUVRA.DIC", dictionary);
    fs.Put("WORDIX.DIC", kind == 0 ? damaged : indexes[0]);
    fs.Put("HANZIX.DIC", kind == 1 ? damaged : indexes[1]);

    Outcome check = RunLookixHere(
        fs, {"check", "NUVRA.DIC", kind == 0 ? "WORDIX.DIC" : "-", kind == 1 ? "HANZIX.DIC" : "-"});
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    const std::string fault = (kind == 0 ? "WORDIX.DIC" : "HANZIX.DIC") + std::string(": FAULT: ");
    EXPECT_EQ(check.out.rfind(fault, 0), 0u) << check.out;
    EXPECT_GT(check.out.size(), fault.size() + 1);

    if (kind == 0) {
      for (const char* word : {"china", "to", "great wall", "hill", "school"}) {
        ExpectSaneLookup(RunLookixHere(fs, {"word", word}), line_set);
      }
    } else {
      // 大, 国, 中, 学
      for (const char* hanzi : {"\xB4\xF3", "\xB9\xFA", "\xD6\xD0", "\xD1\xA7"}) {
        ExpectSaneLookup(RunLookixHere(fs, {"hanzi", hanzi}), line_set);
      }
    }
    Outcome dump = RunLookixHere(fs, {"dump", kind == 0 ? "WORDIX.DIC" : "HANZIX.DIC"});
    EXPECT_TRUE(dump.status == 0 || (dump.status == 2 && dump.out.empty() && !dump.err.empty()))
        << dump.status << dump.err;
  }
}

}  // namespace
}  // namespace dix::lookix_test

#endif  // DIX_LOOKIX_PATH
