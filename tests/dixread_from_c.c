/* The C API used from C: this file is compiled as C99, and the tests call
 * it (dixread_test.cc). */
#include <string.h>

#include "reader/dixread.h"

/* Looks `word` up in the forward index and stores the offsets of up to
 * `most` lines found in `offsets`. Returns the count found, or minus the
 * code of the first call that failed. */
int dix_test_lookup_from_c(const char *dictionary, const char *forward, const char *word,
                           unsigned *offsets, int most) {
  dix_reader *reader = NULL;
  dix_cursor *cursor = NULL;
  dix_line line;
  int count = 0;
  int code = dix_open(dictionary, forward, NULL, &reader);
  if (code == DIX_OK) code = dix_cursor_open(reader, &cursor);
  if (code == DIX_OK) {
    code = dix_find_words(cursor, word, strlen(word), DIX_DEFAULT_WORD_LIMIT, 0);
  }
  while (code == DIX_OK && (code = dix_next(cursor, &line)) == DIX_ROW) {
    if (count < most) offsets[count] = line.offset;
    ++count;
    code = DIX_OK;
  }
  dix_cursor_close(cursor);
  dix_close(reader);
  return code == DIX_DONE ? count : -code;
}
