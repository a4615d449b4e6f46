#!/usr/bin/env python3
"""The learner benchmark's queries: the most frequent words of a Chinese
word-frequency list that are headwords of the converted dictionary, each
with its first sense's gloss as a learner would type it.

Usage: learner_queries.py FREQUENCIES SOURCE CONVERTED [COUNT]
  FREQUENCIES  "word frequency [tag]" lines (python3-jieba's dict.txt), or
               a Rime dictionary, "word<TAB>pinyin<TAB>weight" lines after
               its "..." line (rime-data-pinyin-simp's pinyin_simp.dict.yaml,
               the weights of an input method: the list to judge a ranking
               by when the ranking itself uses jieba's)
  SOURCE       the CC-CEDICT-style UTF-8 file the dictionary was made from
  CONVERTED    the GB2312 dictionary DICCONV wrote from it
  COUNT        how many words (default 1000)
Writes "word<TAB>gloss" lines, most frequent first, in UTF-8.

The gloss is taken from the source, so that DICCONV's rewrites cannot make
the questions easier: the word's first entry (one with a lower-case reading
when the word has one, since a learner asks for the common word, not the
name; of its lower-case entries the one with the most senses, the main
reading), its first sense that is no mere pointer to another entry ("variant
of ...", "see ...", "CL:..."), the first of its "; " alternatives, without
notes in parentheses and references to other entries (a sense that is all
note gives the note's words), without a leading "to", "a", "an", "the" and
trailing particles ("for", "of", "with" ...): "to wait for" is typed
"wait". A word whose gloss is then still a description of more than three
words (个: "classifier used before a noun that has no specific classifier")
is passed over, as nobody types that.
"""
import re
import sys

POINTERS = re.compile(
    r"^(old |archaic |euphemistic |Japanese |erroneous )?variant of |^see |^see also |"
    r"^used in |^CL:|^abbr\. for |^surname |^also written |^also pr\. ")


LEADING = ("to", "a", "an", "the")
TRAILING = ("for", "of", "with", "to", "on", "at", "in", "by", "from", "about", "sth", "sb")
MOST_WORDS = 3


def typed(gloss):
    """The gloss as a learner types it: no leading "to", "a", "an", "the"
    nor trailing "for", "of", "with" and the like; "" for a description
    of more than three words, which nobody types."""
    words = gloss.split()
    while len(words) > 1 and words[0].lower() in LEADING:
        words = words[1:]
    while len(words) > 1 and words[-1].lower() in TRAILING:
        words = words[:-1]
    return " ".join(words) if len(words) <= MOST_WORDS else ""


def gloss_of(sense):
    first = sense.split("; ")[0]
    first = re.sub(r"[^\x00-\x7f]*\[[^\]]*\]|[^\x00-\x7f]+", " ", first)
    plain = re.sub(r"\([^()]*\)", " ", first)
    plain = re.sub(r"\s+", " ", plain).strip(" ,.")
    if re.search(r"[A-Za-z]{2}", plain):
        return plain
    inner = re.sub(r"[()]", " ", first)
    return re.sub(r"\s+", " ", inner).strip(" ,.")


def read_frequencies(path):
    """Word -> count, from either list; a word of several readings in a
    Rime dictionary counts the sum of their weights."""
    counts = {}
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if "\n...\n" in text and "\t" in text:
        for line in text.split("\n...\n", 1)[1].splitlines():
            parts = line.split("\t")
            if len(parts) == 3 and parts[2].isdigit():
                counts[parts[0]] = counts.get(parts[0], 0) + int(parts[2])
        return counts
    for line in text.splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[1].isdigit():
            counts[parts[0]] = int(parts[1])
    return counts


def main():
    freq_path, source_path, converted_path = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 1000

    kept = set()
    with open(converted_path, "rb") as f:
        for line in f:
            head = line.split(b" ", 1)[0]
            if head and head[0] >= 0xB0:
                kept.add(head.decode("gb2312", "replace"))

    entries = {}
    with open(source_path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^\S+ (\S+) \[([^\]]*)\] /(.*)/\s*$", line)
            if not m:
                continue
            entries.setdefault(m.group(1), []).append((m.group(2), m.group(3).split("/")))

    words = [(count, word) for word, count in read_frequencies(freq_path).items()]
    words.sort(key=lambda w: -w[0])

    out = 0
    for _, word in words:
        if out == count:
            break
        if word not in kept or word not in entries:
            continue
        candidates = entries[word]
        common = [e for e in candidates if e[0][:1].islower()] or candidates
        # The word's main reading is the one with the most senses.
        common.sort(key=lambda e: -len(e[1]))
        gloss = ""
        for _, senses in common:
            for sense in senses:
                if not POINTERS.search(sense):
                    gloss = typed(gloss_of(sense))
                    break
            if gloss:
                break
        if not re.search(r"[A-Za-z]{2}", gloss):
            continue
        print(word + "\t" + gloss)
        out += 1


if __name__ == "__main__":
    main()
