#include "check/checker.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/beside.h"
#include "base/format.h"
#include "base/memory_limit.h"
#include "check/check_messages.h"
#include "check/rebuild.h"
#include "check/slot_checks.h"
#include "check/word_limit_search.h"
#include "reader/dictionary_warnings.h"

namespace dix::check {
namespace {

// The first difference of `key`'s slot from the same slot of `expected`.
std::optional<std::string> SlotDifference(const IndexImage& image, const IndexImage& expected,
                                          int key, const std::string& note) {
  const IndexLayout& values = image.values();
  // Made only for a difference: most slots have none.
  const auto label = [&] { return SlotLabel(values, key); };
  if (values.first_entry_field && image.FirstEntry(key) != expected.FirstEntry(key)) {
    return Format(msg::kFaultFirstDiffers, label(), static_cast<long>(image.SlotStart(key)),
                  static_cast<long>(image.FirstEntry(key)), note,
                  static_cast<long>(expected.FirstEntry(key)));
  }
  const int have = image.ItemCount(key);
  const int want = expected.ItemCount(key);
  for (int i = 0; i < std::min(have, want); ++i) {
    if (image.Item(key, i) != expected.Item(key, i)) {
      return Format(msg::kFaultItemDiffers, label(), static_cast<long>(i + 1),
                    static_cast<long>(image.ItemPosition(key, i)),
                    static_cast<long>(image.Item(key, i)), note,
                    static_cast<long>(expected.Item(key, i)));
    }
  }
  if (have < want) {
    return Format(msg::kFaultListShort, label(), static_cast<long>(have), note,
                  static_cast<long>(want), static_cast<long>(expected.Item(key, have)));
  }
  if (have > want) {
    return Format(msg::kFaultListLong, label(), static_cast<long>(want + 1),
                  static_cast<long>(image.ItemPosition(key, want)),
                  static_cast<long>(image.Item(key, want)), note, static_cast<long>(want));
  }
  return std::nullopt;
}

// The first fault of `image`, of one of the four kinds of faults. Once
// the builder ran with `word_limit`, `built_size` holds the size of what it
// wrote (SIZE_MAX when it failed).
std::optional<Finding> FirstFault(const IndexImage& image, const DictionaryText& dictionary,
                                  int word_limit, std::optional<size_t>& built_size) {
  const auto fault = [](FindingKind kind, std::string what) {
    return Finding{kind, Severity::kFault, {}, std::move(what)};
  };
  if (image.fault()) return fault(FindingKind::kStructure, *image.fault());
  const IndexLayout& values = image.values();
  // The slots checked against the dictionary beside the build, which takes
  // longer; a slot's fault is the finding, whatever the build gives. Under
  // a memory limit one after the other, the build only for sound slots.
  Rebuilt rebuilt;
  const auto rebuild = [&] {
    rebuilt = RebuildIndex(values, dictionary.shared_bytes(), word_limit);
  };
  std::optional<Beside> building;
  if (!UnderMemoryLimit()) building.emplace(rebuild);
  for (int key = 0; key < values.keys; ++key) {
    if (auto what = SlotFault(image, key, dictionary)) return fault(FindingKind::kSlot, *what);
  }
  if (building) {
    building->Join();
  } else {
    rebuild();
  }

  const std::string note = values.first_entry_field ? "" : Format(msg::kWordLimitNote, word_limit);
  built_size = rebuilt.index ? rebuilt.index->size() : SIZE_MAX;
  if (!rebuilt.index) {
    return fault(FindingKind::kBuildFails, Format(msg::kFaultBuildFails, note, rebuilt.failure));
  }
  const IndexImage expected(values, std::move(*rebuilt.index));
  // A build always writes a sound index; a fault here is the builder's.
  if (expected.fault()) {
    return fault(FindingKind::kBuildFails, Format(msg::kFaultBuildFails, note, *expected.fault()));
  }

  // Equal bytes have equal slots: they are compared only to tell where
  // the index differs.
  if (image.bytes() == expected.bytes()) return std::nullopt;
  for (int key = 0; key < values.keys; ++key) {
    if (auto what = SlotDifference(image, expected, key, note)) {
      return fault(FindingKind::kDiffersFromBuild, *what);
    }
  }
  // Equal slots make equal tables and trailers; the byte comparison makes
  // sure that nothing else can differ.
  const std::string& have = image.bytes();
  const std::string& want = expected.bytes();
  if (have.size() != want.size()) {
    return fault(FindingKind::kDiffersFromBuild,
                 Format(msg::kFaultSizeDiffers, static_cast<long>(have.size()), note,
                        static_cast<long>(want.size())));
  }
  auto at = std::mismatch(have.begin(), have.end(), want.begin()).first;
  if (at != have.end()) {
    const size_t i = static_cast<size_t>(at - have.begin());
    return fault(FindingKind::kDiffersFromBuild,
                 Format(msg::kFaultByteDiffers, static_cast<long>(i), static_cast<uint8_t>(have[i]),
                        note, static_cast<uint8_t>(want[i])));
  }
  return std::nullopt;
}

}  // namespace

std::optional<Finding> CheckIndex(const std::string& path, const IndexImage& image,
                                  const DictionaryText& dictionary, const IndexCheck& how) {
  std::optional<size_t> built_size;
  std::optional<Finding> finding = FirstFault(image, dictionary, how.word_limit, built_size);
  if (!finding) return finding;
  // A sound index built with another word limit is no fault; it finds
  // less, or more, unless it is looked up with that limit. The build with
  // the limit tried is not made twice.
  if (how.other_limits) {
    if (std::optional<int> limit = FindWordLimit(image, dictionary, how.word_limit, built_size)) {
      finding = Finding{FindingKind::kOtherWordLimit, Severity::kNote, {}, {}, *limit};
    }
  }
  finding->where = path;
  return finding;
}

Findings CheckDictionary(const std::string& path, const DictionaryText& dictionary) {
  Findings findings;
  for (const reader::DictionaryWarning& warning : reader::DictionaryWarnings(dictionary.bytes())) {
    findings.push_back(Finding{FindingKind::kDictionary, Severity::kWarning, path, warning.message,
                               0, warning.kind});
  }
  return findings;
}

}  // namespace dix::check
