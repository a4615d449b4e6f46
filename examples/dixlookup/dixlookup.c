/* dixlookup: looks a word up in a dictionary through libdixread and prints
 * the lines found in UTF-8, the way LOOKIX does: an English word through the
 * forward index (lines where a sense is the word first), a Chinese word
 * (UTF-8) through the reverse index (headword equal, then beginning with
 * it, then holding it).
 *
 *   cc -o dixlookup dixlookup.c $(pkg-config --cflags --libs dixread)
 *   ./dixlookup NUVRA.DIC WORDIX.DIC HANZIX.DIC water
 *
 * Exit status: 0 found, 1 not found, 2 an error (the message says which). */
#include <dixread.h>
#include <stdio.h>
#include <string.h>

static int fail(const char* what, const char* message) {
  fprintf(stderr, "dixlookup: %s: %s\n", what, message);
  return 2;
}

/* Whether `text` is ASCII only: then it is English. */
static int is_ascii(const char* text) {
  for (; *text; ++text) {
    if ((unsigned char)*text >= 0x80) return 0;
  }
  return 1;
}

static int look_up(dix_cursor* cursor, const char* word) {
  char query[4 * DIX_MAX_HANZI + 1];
  size_t length;
  int code;
  if (is_ascii(word)) {
    code = dix_find_words(cursor, word, strlen(word), DIX_DEFAULT_WORD_LIMIT, DIX_RANKED);
  } else {
    code = dix_to_gb2312(word, strlen(word), query, sizeof query, &length);
    if (code != DIX_OK) return fail(word, dix_errstr(code));
    code = dix_find_hanzi(cursor, query, length, DIX_ALL | DIX_HANZI_RANKED);
  }
  if (code != DIX_OK) return fail(word, dix_cursor_errmsg(cursor));

  int found = 0;
  dix_line line;
  while ((code = dix_next(cursor, &line)) == DIX_ROW) {
    /* UTF-8 takes at most 3 bytes for the 2 of a GB2312 character. */
    static char text[DIX_LINE_BYTES / 2 * 3 + 1];
    size_t written;
    dix_to_utf8(line.bytes, line.available, text, sizeof text, &written);
    fwrite(text, 1, written, stdout);
    if (written == 0 || text[written - 1] != '\n') putchar('\n');
    ++found;
  }
  if (code != DIX_DONE) return fail(word, dix_cursor_errmsg(cursor));
  if (!found) fprintf(stderr, "dixlookup: %s: not found\n", word);
  return found ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: dixlookup dictionary forward-index reverse-index word\n");
    return 2;
  }
  dix_reader* reader = NULL;
  if (dix_open(argv[1], argv[2], argv[3], &reader) != DIX_OK) {
    int status = fail(argv[1], reader ? dix_errmsg(reader) : "out of memory");
    dix_close(reader);
    return status;
  }
  dix_cursor* cursor = NULL;
  int status;
  if (dix_cursor_open(reader, &cursor) != DIX_OK) {
    status = fail(argv[1], "out of memory");
  } else {
    status = look_up(cursor, argv[4]);
  }
  dix_cursor_close(cursor);
  dix_close(reader);
  return status;
}
