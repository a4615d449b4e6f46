// The rules that give each meaning a sense of its own, on short senses in
// UTF-8 on both sides.
#ifdef DIX_DICCONV_PATH

#include "dicconv/sense_splitter.h"

#include <gtest/gtest.h>

#include <string>

namespace dix::dicconv {
namespace {

constexpr unsigned kAlternatives = 1u << static_cast<int>(Rewrite::kAlternatives);
constexpr unsigned kNote = 1u << static_cast<int>(Rewrite::kNote);
constexpr unsigned kLeading = 1u << static_cast<int>(Rewrite::kLeadingNote);
constexpr unsigned kContinuation = 1u << static_cast<int>(Rewrite::kContinuation);

struct Case {
  std::string in;
  std::string out;
  unsigned changed;
};

template <size_t N>
void ExpectSplits(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    SplitResult result = SplitSenses(c.in);
    EXPECT_EQ(result.senses, c.out) << c.in;
    EXPECT_EQ(result.changed, c.changed) << c.in;
  }
}

TEST(SenseSplitterTest, AlternativesBecomeSensesOfTheirOwn) {
  const Case cases[] = {
      {"to eat; to consume", "to eat/to consume", kAlternatives},
      {"big; large; great/older", "big/large/great/older", kAlternatives},
      {"first/cell phone; mobile phone", "first/cell phone/mobile phone", kAlternatives},
      // Within brackets, parentheses or quotes a ";" is part of the text.
      {"see 吃[chi1; chi2]", "see 吃[chi1; chi2]", 0},
      {"rude (lit. a; b) answer", "rude (lit. a; b) answer", 0},
      {"the \"yes; no\" game", "the \"yes; no\" game", 0},
      // Not a separator: no blank after it, or nothing on one side.
      {"a;b", "a;b", 0},
      {"; b", "; b", 0},
      // Unbalanced text is left as it is.
      {"a (b; c", "a (b; c", 0},
      // A later sense that opens with a note keeps it for all it holds.
      {"good/(Tw) fine; nice", "good/(Tw) fine; nice", 0},
  };
  ExpectSplits(cases);
}

TEST(SenseSplitterTest, NotesAfterAShortGlossBecomeSensesOfTheirOwn) {
  const Case cases[] = {
      {"cat (CL:隻|只[zhi1])", "cat/CL:隻|只[zhi1]", kNote},
      {"you (informal, as opposed to courteous 您[nin2])",
       "you/(informal, as opposed to courteous 您[nin2])", kNote},
      {"hot dog (loanword)", "hot dog/(loanword)", kNote},
      {"modem (loanword) (coll.)", "modem/(loanword)/(coll.)", kNote},
      {"to eat; food (formal)", "to eat/food/(formal)", kAlternatives | kNote},
      {"to hit (a target)", "to hit/(a target)", kNote},
      {"to cause (sb to do sth)", "to cause/(sb to do sth)", kNote},
      // A word or two that only go on with the gloss follow it as a sense,
      // so that the gloss alone is what the index holds.
      {"please (do sth)", "please/(do sth)", kContinuation},
      {"to take care (of)", "to take care/(of)", kContinuation},
      {"to rely (on sb)", "to rely/(on sb)", kContinuation},
      {"to think (about) (formal)", "to think/(about)/(formal)", kContinuation | kNote},
      // Three such words, or none, speak of it or are no words.
      {"to hand (it to sb)", "to hand/(it to sb)", kNote},
      {"computer (电脑)", "computer (电脑)", 0},
      {"great (!)", "great (!)", 0},
      // Inside the gloss, a long gloss, or no gloss at all: as it stands.
      {"to eat (a meal) quickly", "to eat (a meal) quickly", 0},
      {"a large domestic animal kept for milk (cow)", "a large domestic animal kept for milk (cow)",
       0},
      {"(Tw)", "(Tw)", 0},
      {"word(s)", "word(s)", 0},
  };
  ExpectSplits(cases);
}

TEST(SenseSplitterTest, NotesThatOpenTheFirstSenseComeFirstAsASenseOfTheirOwn) {
  const Case cases[] = {
      {"(bound form) up; upper/first", "(bound form)/up/upper/first", kLeading | kAlternatives},
      {"(third-person) (usu. male) he; him", "(third-person) (usu. male)/he/him",
       kLeading | kAlternatives},
      {"(dialect) father", "(dialect)/father", kLeading},
      // Not the first sense: it could be read as a note on the sense before.
      {"sum/(sports) to draw; to tie", "sum/(sports) to draw; to tie", 0},
      // A long gloss after the note, or none that begins with a letter.
      {"(idiom) too many to count; innumerable", "(idiom) too many to count; innumerable", 0},
      {"(of) 吃[chi1]", "(of) 吃[chi1]", 0},
      // A note that only goes on with the gloss stays with it.
      {"(to) really (be)", "(to) really (be)", 0},
  };
  ExpectSplits(cases);
}

}  // namespace
}  // namespace dix::dicconv

#endif  // DIX_DICCONV_PATH
