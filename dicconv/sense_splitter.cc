#include "dicconv/sense_splitter.h"

#include <algorithm>
#include <array>
#include <vector>

#include "index_format/letter_runs.h"
#include "index_format/lower_case.h"

namespace dix::dicconv {
namespace {

/// Most words of a gloss that gives its notes senses of their own: a longer
/// one is a phrase the note is part of, and no index records it anyway.
constexpr int kShortGlossWords = 3;

/// Words that only complete a gloss when a note is made of nothing else.
constexpr std::array<std::string_view, 45> kCompleters = {
    "a",    "about",   "against", "an",       "and",     "as",      "at",        "away", "back",
    "by",   "do",      "doing",   "down",     "etc",     "for",     "from",      "if",   "in",
    "into", "it",      "of",      "off",      "on",      "one",     "oneself",   "onto", "or",
    "out",  "over",    "s",       "sb",       "so",      "someone", "something", "sth",  "that",
    "the",  "through", "to",      "together", "towards", "up",      "whether",   "with",
};

int WordCount(std::string_view text) {
  int n = 0;
  ForEachLetterRun(text, [&](std::string_view) { ++n; });
  return n;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

/// Whether every parenthesis, bracket and quote of `text` is closed, and
/// closed in order.
bool Balanced(std::string_view text) {
  std::vector<char> open;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == '(' || c == '[') open.push_back(c == '(' ? ')' : ']');
    if (c == ')' || c == ']') {
      if (open.empty() || open.back() != c) return false;
      open.pop_back();
    }
  }
  return open.empty() && !quoted;
}

/// The alternatives of `sense`, or `sense` alone when it has none that may
/// be taken apart.
std::vector<std::string_view> Alternatives(std::string_view sense) {
  // A note that opens the sense may speak of every alternative. (Split with
  // the note kept on the first, such senses found no more words.)
  if (sense.empty() || sense.front() == '(' || !Balanced(sense)) return {sense};
  std::vector<std::string_view> parts;
  int depth = 0;
  bool quoted = false;
  size_t from = 0;
  for (size_t i = 0; i < sense.size(); ++i) {
    const char c = sense[i];
    if (c == '"') quoted = !quoted;
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if (c == ';' && depth == 0 && !quoted && i + 1 < sense.size() && sense[i + 1] == ' ') {
      parts.push_back(Trim(sense.substr(from, i - from)));
      from = i + 1;
    }
  }
  if (parts.empty()) return {sense};
  parts.push_back(Trim(sense.substr(from)));
  if (std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return p.empty(); })) {
    return {sense};
  }
  return parts;
}

/// Most words of a note that only completes its gloss: "(of)", "(with sb)".
constexpr int kCompleterWords = 2;

/// What a note (without its parentheses) is to the gloss before it.
enum class NoteKind {
  kNote,          ///< speaks of the gloss: "(loanword)", "(CL:...)"
  kContinuation,  ///< a word or two that only go on with it: "(of)", "(do sth)"
  kEmpty,         ///< no word at all: "(!)"
};

NoteKind KindOf(std::string_view note) {
  int words = 0;
  bool all = true;
  ForEachLetterRun(note, [&](std::string_view word) {
    ++words;
    std::string lower;
    for (char c : word) lower.push_back(LowerAscii(c));
    all = all && std::find(kCompleters.begin(), kCompleters.end(), lower) != kCompleters.end();
  });
  if (words == 0) return NoteKind::kEmpty;
  return all && words <= kCompleterWords ? NoteKind::kContinuation : NoteKind::kNote;
}

/// Whether the note completes the gloss rather than speaks of it ("to take
/// care (of)", "to rely (on sb)"): no sense of its own before a gloss.
bool Completes(std::string_view note) {
  return KindOf(note) != NoteKind::kNote;
}

/// Where the parenthesised group that ends `text` opens, or npos.
size_t NoteStart(std::string_view text) {
  if (text.empty() || text.back() != ')') return std::string_view::npos;
  int depth = 0;
  for (size_t i = text.size(); i-- > 0;) {
    if (text[i] == ')') ++depth;
    if (text[i] == '(' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

/// Appends `piece` to `out` as one or more senses; returns the Rewrite bits
/// of the notes it split off: kNote for notes that speak of the gloss,
/// kContinuation for those that only go on with it ("please (do sth)"
/// gives "please", "(do sth)": the gloss alone is what is looked up).
unsigned AppendGlossAndNotes(std::string_view piece, std::vector<std::string>& out) {
  std::vector<std::string_view> notes;  // from the last one back
  unsigned kinds = 0;
  std::string_view gloss = piece;
  for (;;) {
    const size_t open = NoteStart(gloss);
    if (open == std::string_view::npos || open == 0 || gloss[open - 1] != ' ') break;
    const std::string_view note = gloss.substr(open);
    if (!Balanced(note)) break;
    const NoteKind kind = KindOf(note.substr(1, note.size() - 2));
    if (kind == NoteKind::kEmpty) break;
    kinds |=
        1u << static_cast<int>(kind == NoteKind::kNote ? Rewrite::kNote : Rewrite::kContinuation);
    notes.push_back(note);
    gloss = Trim(gloss.substr(0, open));
  }
  const bool split = !notes.empty() && !gloss.empty() && gloss.front() != '(' && Balanced(gloss) &&
                     WordCount(gloss) >= 1 && WordCount(gloss) <= kShortGlossWords;
  if (!split) {
    out.emplace_back(piece);
    return 0;
  }
  out.emplace_back(gloss);
  for (size_t i = notes.size(); i-- > 0;) {
    std::string_view note = notes[i];
    std::string_view inner = Trim(note.substr(1, note.size() - 2));
    // A classifier is written as a sense of its own without parentheses.
    out.emplace_back(inner.substr(0, 3) == "CL:" ? inner : note);
  }
  return kinds;
}

/// How long the notes in parentheses that open `sense` are, when a short
/// gloss follows them ("(bound form) up; upper"); 0 otherwise.
size_t LeadingNotes(std::string_view sense) {
  size_t end = 0;
  while (end < sense.size() && sense[end] == '(') {
    int depth = 0;
    size_t i = end;
    for (; i < sense.size(); ++i) {
      if (sense[i] == '(') ++depth;
      if (sense[i] == ')' && --depth == 0) break;
    }
    if (i == sense.size() || !Balanced(sense.substr(end, i + 1 - end))) return 0;
    // "(to) really (be)": a note that only goes on with the gloss.
    if (Completes(sense.substr(end + 1, i - end - 1))) return 0;
    end = i + 1;
    while (end < sense.size() && sense[end] == ' ') ++end;
  }
  const std::string_view rest = sense.substr(end);
  if (end == 0 || rest.empty() || !IsAsciiLetter(rest.front()) || !Balanced(rest)) return 0;
  const std::string_view first = rest.substr(0, rest.find("; "));
  const size_t open = NoteStart(first);
  const std::string_view gloss = open == std::string_view::npos ? first : first.substr(0, open);
  return WordCount(gloss) <= kShortGlossWords ? end : 0;
}

}  // namespace

SplitResult SplitSenses(std::string_view senses) {
  SplitResult result;
  // Most senses have neither alternatives nor notes: nothing to take apart.
  if (senses.find_first_of(";(") == std::string_view::npos) {
    result.senses.assign(senses);
    return result;
  }
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t slash = senses.find('/', from);
    std::string_view sense = senses.substr(from, slash - from);
    // Notes that open the first sense speak of all that follows: they come
    // first, as a sense of their own, and the gloss after them is taken
    // apart. Further on such a note would read as one on the sense before.
    if (const size_t notes = from == 0 ? LeadingNotes(sense) : 0) {
      out.emplace_back(Trim(sense.substr(0, notes)));
      sense = sense.substr(notes);
      result.changed |= 1u << static_cast<int>(Rewrite::kLeadingNote);
    }
    const std::vector<std::string_view> parts = Alternatives(sense);
    if (parts.size() > 1) result.changed |= 1u << static_cast<int>(Rewrite::kAlternatives);
    for (std::string_view part : parts) result.changed |= AppendGlossAndNotes(part, out);
    if (slash == std::string_view::npos) break;
    from = slash + 1;
  }
  if (result.changed == 0) {
    result.senses.assign(senses);
    return result;
  }
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0) result.senses += '/';
    result.senses += out[i];
  }
  return result;
}

}  // namespace dix::dicconv
