/*
 * Turns dictionary lines into a sorted GB2312 text with a header. AddLine parses each line:
 * comments feed the header until the first entry, malformed or overlong line closes it, and
 * entries are encoded at once where possible. Outside strict mode, an entry whose senses can't be
 * encoded waits until Finish, when the headword pairs of the whole input are known. Finish then
 * rewrites the waiting entries, sorts and joins everything, so it must come after the last line.
 */
#include "dicconv/converter.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/format.h"
#include "dicconv/cedict_line.h"
#include "dicconv/dicconv_messages.h"
#include "dicconv/sense_splitter.h"
#include "index_format/lower_case.h"

namespace dix::dicconv {
namespace {

constexpr size_t kLongestCommentText = 200;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

/// The value of a "#! key=value" (or "#! key: value") header line, when the
/// line has that key, compared without regard to case.
bool HeaderValue(std::string_view line, std::string_view key, std::string_view& value) {
  if (line.substr(0, 2) != "#!") return false;
  std::string_view rest = Trim(line.substr(2));
  // Needs at least one byte after the key for the separator. A longer word such as "dated" is
  // refused for the key "date" further down, where "d" is neither "=" nor ":".
  if (rest.size() <= key.size()) return false;
  if (!SameIgnoringAsciiCase(rest.substr(0, key.size()), key)) return false;
  std::string_view after = rest.substr(key.size());
  while (!after.empty() && IsBlank(after.front())) after.remove_prefix(1);
  if (after.empty() || (after.front() != '=' && after.front() != ':')) return false;
  value = Trim(after.substr(1));
  return true;
}

}  // namespace

std::string AsciiComment(std::string_view text) {
  std::string out;
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    out.push_back(b >= 0x20 && b < 0x7F ? c : '?');
  }
  std::string_view trimmed = Trim(out);
  return std::string(trimmed.substr(0, kLongestCommentText));
}

void Converter::LeaveOut(LeftOut reason, long number) {
  // Rewritten entries are left out after the others: keep the earliest line.
  size_t i = static_cast<size_t>(reason);
  if (left_out_[i]++ == 0 || number < first_left_out_[i]) first_left_out_[i] = number;
}

void Converter::NoteComment(std::string_view line, long number) {
  std::string_view value;
  if (HeaderValue(line, "license", value)) {
    if (license_.empty()) license_ = AsciiComment(value);
  } else if (HeaderValue(line, "date", value)) {
    if (date_.empty()) date_ = AsciiComment(value);
  } else if (number == 1 && line.substr(0, 2) != "#!") {
    title_ = AsciiComment(line.substr(1));
  }
}

// Takes effect once; later calls return at the top. The date appears only together with a title.
void Converter::EndHeader() {
  if (!in_header_) return;
  in_header_ = false;
  if (title_.empty()) {
    header_ = msg::kTitlePlain;
  } else if (date_.empty()) {
    header_ = Format(msg::kTitleOf, title_);
  } else {
    header_ = Format(msg::kTitleOfDated, title_, date_);
  }
  header_ +=
      license_.empty() ? std::string(msg::kLicenseUnknown) : Format(msg::kLicenseOf, license_);
}

void Converter::AddOverlongLine(long number) {
  EndHeader();
  LeaveOut(LeftOut::kTooLong, number);
}

// Returns false only for a line that is not UTF-8, before anything is counted or the header is
// closed.
bool Converter::AddLine(std::string_view line, long number) {
  // CR LF line ends: the carriage return is no part of the line.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  CedictLine parsed = ParseCedictLine(line);
  switch (parsed.kind) {
    case LineKind::kNotUtf8:
      return false;
    case LineKind::kComment:
      ++skipped_;
      if (in_header_) NoteComment(line, number);
      break;
    case LineKind::kBlank:
      ++skipped_;
      break;
    case LineKind::kMalformed:
      EndHeader();
      LeaveOut(LeftOut::kMalformed, number);
      break;
    case LineKind::kEntry:
      EndHeader();
      AddEntry(parsed, number);
      break;
  }
  return true;
}

void Converter::AddEntry(const CedictLine& parsed, long number) {
  // Added before any encoding is tried, so entries that end up left out still supply their pair to
  // the rewriter.
  if (!strict_) pairs_.Add(parsed.traditional, parsed.simplified);

  Entry entry;
  std::string& out = entry.line;
  if (!encoder_.Append(parsed.simplified, out)) return LeaveOut(LeftOut::kHeadword, number);
  // Kept as a length, not a view, because the line still grows and the entry is moved. Finish
  // sorts by these bytes.
  entry.headword_bytes = out.size();
  out += " [";
  if (!encoder_.Append(parsed.reading, out)) return LeaveOut(LeftOut::kReading, number);
  out += "] /";
  SplitResult split;
  if (!strict_) split = SplitSenses(parsed.senses);
  const std::string_view senses = strict_ ? parsed.senses : std::string_view(split.senses);
  if (!encoder_.Append(senses, out)) {
    if (strict_) return LeaveOut(LeftOut::kSenses, number);
    // The rules need the pairs of every entry: rewritten at the end.
    entry.number = number;
    // Refers to the entry by index, since entries_ may reallocate, and must be pushed first while
    // size() is still that index. The senses are copied because `split` ends with this call.
    waiting_.push_back({entries_.size(), std::string(senses), split.changed});
    entries_.push_back(std::move(entry));
    return;
  }
  out += "/\n";
  // The limit covers the whole line, with slashes and line feed.
  if (out.size() > kLongestLine) return LeaveOut(LeftOut::kTooLong, number);
  entry_bytes_ += out.size();
  entries_.push_back(std::move(entry));
  CountRewrites(split.changed, number);
}

// Bit r of `changed` stands for rule r: a value of 5 counts rules 0 and 2.
void Converter::CountRewrites(unsigned changed, long number) {
  // Rewritten entries are counted after the others: keep the earliest line.
  for (size_t rule = 0; rule < rewritten_.size(); ++rule) {
    if ((changed & (1u << rule)) == 0) continue;
    if (rewritten_[rule]++ == 0 || number < first_rewritten_[rule]) first_rewritten_[rule] = number;
  }
}

void Converter::RewriteWaiting() {
  SenseRewriter rewriter(pairs_, encoder_);
  for (const Waiting& w : waiting_) {
    Entry& entry = entries_[w.entry];
    SenseRewriter::Result result = rewriter.Rewritten(w.senses);
    // Set ahead of the checks so that each early `continue` leaves the entry marked; only a
    // finished line clears it.
    entry.left_out = true;
    // Senses that come to nothing (a combining mark alone) are none.
    if (!result.encoded || result.gb2312.empty()) {
      LeaveOut(LeftOut::kSenses, entry.number);
      continue;
    }
    entry.line += result.gb2312;
    entry.line += "/\n";
    if (entry.line.size() > kLongestLine) {
      LeaveOut(LeftOut::kTooLong, entry.number);
      continue;
    }
    entry.left_out = false;
    entry_bytes_ += entry.line.size();
    // Joined with the rules noted at splitting, so a rule applied at both stages counts once for
    // the entry.
    CountRewrites(result.changed | w.split, entry.number);
  }
  waiting_.clear();
  // Erased only after the loop, as removing entries earlier would shift the indices held in
  // waiting_.
  std::erase_if(entries_, [](const Entry& e) { return e.left_out; });
}

std::string Converter::Finish() {
  // Needed for input without any entry, where nothing has closed the header yet.
  EndHeader();
  // Must precede the sort, which would invalidate the indices in waiting_.
  RewriteWaiting();
  auto headword = [](const Entry& e) {
    return std::string_view(e.line).substr(0, e.headword_bytes);
  };
  // Stable, so entries with the same headword keep their input order; waiting ones have held their
  // place in entries_ since they were read.
  std::stable_sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
    std::string_view x = headword(a);
    std::string_view y = headword(b);
    // Byte order: GB2312 bytes compared as unsigned values.
    int order = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
    // When one headword begins the other, the shorter comes first.
    return order != 0 ? order < 0 : x.size() < y.size();
  });
  std::string out;
  out.reserve(output_bytes());
  out += header_;
  for (const Entry& e : entries_) out += e.line;
  return out;
}

}  // namespace dix::dicconv
