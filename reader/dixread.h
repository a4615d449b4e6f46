/* dixread: reading the WORDIX and HANZIX indexes of a GB2312 Chinese-English
 * dictionary by seeking into them.
 *
 * A reader (dix_reader) is the dictionary with its forward index (English
 * words) and/or its reverse index (Chinese headwords), opened once. It is
 * never changed after dix_open* returns, so any number of threads may use
 * one reader at once. Everything a lookup needs while it runs lives in a
 * cursor (dix_cursor), which belongs to one thread at a time; a thread that
 * looks things up keeps a cursor and reuses it.
 *
 * Every call returns an int code (DIX_OK, DIX_ROW, DIX_DONE or an error).
 * A call that fails leaves a message to ask for: dix_errmsg for the open
 * calls, dix_cursor_errmsg for everything done through a cursor. Nothing is
 * ever printed. Texts passed in and handed out are GB2312 bytes, as the
 * dictionary holds them; dix_to_gb2312 and dix_to_utf8 convert.
 *
 * No index is trusted: every offset and length read from one is checked
 * against the files before it is used, so a damaged index gives
 * DIX_EDAMAGED and a message, never a read outside a file.
 */
#ifndef DIXREAD_H
#define DIXREAD_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this header; dix_version() gives that of the library. */
#define DIX_VERSION "1.0.0"
#define DIX_VERSION_NUMBER 1000000 /* major * 1000000 + minor * 1000 + patch */

/* Result codes. */
#define DIX_OK 0        /* the call did what was asked */
#define DIX_ROW 100     /* dix_next: a line was found */
#define DIX_DONE 101    /* dix_next: no more lines */
#define DIX_EMISUSE 1   /* a null handle, a bad argument, or a call out of order */
#define DIX_ENOMEM 2    /* memory could not be had */
#define DIX_EOPEN 3     /* a file could not be opened, or is no regular file */
#define DIX_EIO 4       /* a read failed, or a file changed size under the reader */
#define DIX_ETOOLARGE 5 /* the dictionary is larger than 16777215 bytes */
#define DIX_EDAMAGED 6  /* an index is damaged, or of another dictionary: the message says */
#define DIX_EKIND 7     /* an index of the other kind (forward for reverse, or back) */
#define DIX_ENOINDEX 8  /* the lookup needs an index that was not opened */
#define DIX_EQUERY 9    /* the query holds nothing an index can be asked for */
#define DIX_ECONVERT 10 /* a text could not be converted */

/* The kinds of index, for dix_has_index. */
#define DIX_FORWARD 1 /* WORDIX: English keywords */
#define DIX_REVERSE 2 /* HANZIX: Chinese headwords */

/* Largest dictionary an index can address, in bytes. */
#define DIX_LARGEST_DICTIONARY 16777215u

/* Word limit of WORDIX when none is given. */
#define DIX_DEFAULT_WORD_LIMIT 2

/* Most hanzi in a query of dix_find_hanzi. */
#define DIX_MAX_HANZI 64

/* The version of the library, as DIX_VERSION and as DIX_VERSION_NUMBER. */
const char* dix_version(void);
int dix_version_number(void);

/* The text for a result code ("damaged index", ...): a static string. */
const char* dix_errstr(int code);

typedef struct dix_reader dix_reader;
typedef struct dix_cursor dix_cursor;

/* Opens the dictionary at `dictionary` with the forward index at `forward`
 * and the reverse index at `reverse`; either index may be NULL, not both
 * (that is DIX_EMISUSE).
 * Stores a new reader in *reader whenever memory allows, also when the open
 * fails, so that dix_errmsg can say why; the caller closes it with
 * dix_close in every case. On DIX_OK the reader holds the files open.
 *
 * The open checks each index's structure (that is cheap: it reads the
 * offset table and the trailer): its size, entry 0 and the bias, every
 * entry within the file and in order, whole 3-byte items, the trailer
 * notice. An index of the other kind gives DIX_EKIND; any other fault
 * DIX_EDAMAGED. What the slots hold is checked as lookups read them.
 *
 * Memory: the reader keeps the two offset tables (40000 + 27080 bytes) and
 * a few words; it holds dictionary text only in the table of headwords of
 * an unordered dictionary (see dix_hanzi_path).
 * Returns DIX_OK, DIX_EMISUSE, DIX_ENOMEM, DIX_EOPEN, DIX_EIO,
 * DIX_ETOOLARGE, DIX_EDAMAGED or DIX_EKIND. */
int dix_open(const char* dictionary, const char* forward, const char* reverse, dix_reader** reader);

/* As dix_open, on files the caller has opened for reading: pass -1 for an
 * index not wanted (not for both). The reader reads them with pread only (their file
 * positions stay) and never closes them: they must stay open until
 * dix_close. The names in messages are "dictionary", "forward index" and
 * "reverse index". */
int dix_open_fds(int dictionary_fd, int forward_fd, int reverse_fd, dix_reader** reader);

/* The message of the failed open that made `reader`, or of the last call
 * of dix_hold_in_memory on it when that failed, or "not an error".
 * Valid until dix_close or the next dix_hold_in_memory. */
const char* dix_errmsg(const dix_reader* reader);

/* The code of that open or hold (DIX_OK after a successful one). */
int dix_errcode(const dix_reader* reader);

/* For a reader that will serve many lookups (a server): reads each of its
 * files whole, once, and from then on serves every lookup of every cursor
 * from memory, with the same answers; English lookups under `word_limit`
 * (the one dix_find_words will be given; see there) take their lines from
 * a table of the dictionary's keywords and read no hash collisions. Call
 * it after a successful dix_open or dix_open_fds, before the reader's
 * first cursor is opened (or once all are closed), and not while another
 * call on the reader runs. Tables made before (dix_pinyin_open, ...) stay
 * good.
 *
 * The bytes read are checked as the open checks the files, and more: a
 * file whose size or offset table is not the one the open found gives
 * DIX_EIO (it changed since the open); a damaged index, or a forward index
 * that does not list, under a keyword's key, every line of the dictionary
 * that holds the keyword (built from another version of it), gives
 * DIX_EDAMAGED. On any failure the reader is as it was: it goes on serving
 * by reads, and dix_errmsg says why the hold failed (a reader whose files
 * changed will meet that in its lookups too).
 * After DIX_OK the reader reads its files no more: those dix_open opened
 * are closed, the descriptors of dix_open_fds are no longer used (the
 * caller may close them), and no lookup reads or fails on a read.
 *
 * Memory: the files' sizes and the keyword table, which the reader keeps
 * until dix_close; for CC-CEDICT (a 7.2 MB dictionary, indexes of 0.5 and
 * 0.6 MB) about 17 MB in all, and 0.5 MB more for the table of the lines'
 * compounds that the first ranked English lookup makes. The hold takes
 * about 50 ms there.
 * Returns DIX_OK; DIX_EMISUSE for a NULL reader, one whose open failed,
 * one holding its files already, one with a cursor open, or a word limit
 * outside 1 to 32767; DIX_ENOMEM, DIX_EIO or DIX_EDAMAGED. */
int dix_hold_in_memory(dix_reader* reader, int word_limit);

/* Closes the files the reader opened and frees it. NULL does nothing.
 * REQUIRES: every cursor of the reader is closed. */
void dix_close(dix_reader* reader);

/* Whether the reader has an index of `kind` (DIX_FORWARD or DIX_REVERSE). */
int dix_has_index(const dix_reader* reader, int kind);

/* How dix_find_hanzi finds the lines that begin with a character:
 *   DIX_HANZI_RANGES  the dictionary is ordered by the bytes of its
 *                     headwords (as DICCONV writes it), so they stand in the
 *                     character's first-entry range, found by halving it;
 *   DIX_HANZI_TABLE   it is not, so the reader reads the whole dictionary
 *                     once, at the first Chinese lookup, and keeps a table of
 *                     its headwords (about 14 bytes per entry line) until
 *                     dix_close. The answers are the same, only slower.
 * The open reads every first-entry value: values that fall from one hanzi
 * to the next show the order broken. A lookup also checks the range it
 * reads (a line of another character inside it, headwords that fall); when
 * the order proves broken there, that lookup and all after it use the
 * table, so DIX_HANZI_RANGES can turn into DIX_HANZI_TABLE, never back.
 * A dictionary with a line out of order only in ranges no lookup reads is
 * not caught so; dix_check_dictionary reads it whole and, when it finds
 * the order broken, puts the reader on DIX_HANZI_TABLE: a program that
 * keeps a reader open (a server) calls it once after the open to have
 * every Chinese lookup complete.
 * Returns 0 for a NULL reader or one without a reverse index. */
#define DIX_HANZI_RANGES 1
#define DIX_HANZI_TABLE 2
int dix_hanzi_path(const dix_reader* reader);

/* The size of the dictionary in bytes. */
uint32_t dix_dictionary_size(const dix_reader* reader);

/* A new cursor for lookups in `reader`, in *cursor. A cursor is used by
 * one thread at a time and may serve any number of lookups in turn.
 * Memory: about 160 KiB, allocated here; no lookup allocates more (but see
 * dix_find_hanzi). Returns DIX_OK, DIX_EMISUSE or
 * DIX_ENOMEM. */
int dix_cursor_open(dix_reader* reader, dix_cursor** cursor);

/* Frees the cursor. NULL does nothing. */
void dix_cursor_close(dix_cursor* cursor);

/* The message of the last call on `cursor` that failed, or "not an error".
 * Valid until the next call on the cursor. */
const char* dix_cursor_errmsg(const dix_cursor* cursor);

/* Looks up English words in the forward index. `query` (`length` bytes,
 * ASCII or GB2312) is taken apart as the builder takes a sense apart: its
 * runs of ASCII letters, in lower case, are its words; words of one letter
 * are left out, and so are the 34 stop words ("to", "the", ...) when the
 * query has more than one word and other words. The lines found are those
 * that hold every remaining word as a keyword of one of their senses,
 * `word_limit` being
 * the word limit the index was built with (1 to 32767; senses of more
 * words are not indexed, so words found only in them are not found). The
 * index does not record its limit and the library cannot find it out
 * cheaply: indexes of two limits differ only in which lines some keys list,
 * which only a build of the whole dictionary shows ("LOOKIX check" makes
 * such builds and names the limit).
 *
 * A query of stop words alone ("take", "to go", "go out"; a leading "to"
 * aside) asks for the senses made of stop words alone that hold them all
 * ("/to take/", "/take/"), of at most `word_limit` words: the index lists
 * none of them but a stop word that is a sense by itself, so the first such
 * query on a reader reads the whole dictionary, 64 KiB at a time, and the
 * reader keeps the reads that may hold such a sense (about 80 KiB for
 * CC-CEDICT); later ones read the lines found again.
 *
 * `flags` 0 gives the lines in dictionary order; DIX_RANKED gives them as a
 * learner who typed a gloss wants them: first the lines one of whose senses
 * is the query itself (its words, in order, and nothing else; a leading
 * "to", "a", "an" or "the" of either and notes in parentheses aside), then
 * by the place of the first sense that holds the query's words (the first
 * is the main meaning), then senses not marked as of a register of their
 * own ("(literary)", "(dialect)", "(Tw)" ...), then headwords of GB2312's
 * level-1 hanzi only,
 * then the headwords that begin more of the lines after them (their
 * compounds, in a dictionary ordered by headword; counted 1, 2-3, 4-7, ...
 * within 8 KiB), then entries of more senses, then shorter headwords, then
 * in dictionary order. Senses that are a note alone ("(literary)") count
 * for none of these.
 * dix_line.group is 1 for a line with a sense that is the query.
 *
 * A line longer than the builder's read (1023 bytes) is read by it in
 * pieces, each taken apart as a line of its own: words found in a later
 * piece find the whole line (its offset is the line's).
 *
 * Reads: two table entries per word, the shortest of the words' slots, and
 * for each line of that slot the 1023 bytes a builder reads there, lines
 * within 8 KiB of each other in one read; a line found whose compounds may
 * go on past that read again with the 8192 bytes from its start; for stop
 * words alone the whole dictionary at the reader's first such query, and
 * each line found.
 * Memory: within the cursor, and the reader's table of stop senses.
 * Returns DIX_OK (then dix_next gives the lines), DIX_EMISUSE, DIX_ENOINDEX,
 * DIX_EQUERY (no word left), DIX_EIO or DIX_EDAMAGED. */
#define DIX_RANKED 1
int dix_find_words(dix_cursor* cursor, const char* query, size_t length, int word_limit, int flags);

/* Looks up a Chinese word in the reverse index: `word` is `length` bytes,
 * 1 to 2 * DIX_MAX_HANZI, of what a headword may hold: GB2312 hanzi (lead
 * byte B0-F7, trail byte A1-FE), GB2312 symbols (lead byte A1-AF) and
 * printable ASCII but a space, "[" and "/" ("T恤", "卡拉OK", "3Q", in
 * GB2312). The lines found are those whose headword (the bytes before the
 * line's first space, tab, "[", "/", carriage return or line feed; the
 * second byte of a GB2312 pair is never taken for one)
 *   DIX_EQUAL     is the word,
 *   DIX_PREFIX    begins with the word and is longer,
 *   DIX_CONTAINS  holds the word further on;
 * `groups` picks any of them (DIX_ALL for all three). They come group by
 * group in that order, each in dictionary order, each line once.
 * DIX_HANZI_RANKED, ORed into `groups`, ranks the prefix and contains
 * groups as a learner wants them, from what the lines hold: entries of
 * their own before those that only refer to another ("variant of ...",
 * "see ..."), headwords that more of the group's headwords begin with
 * first (a word many compounds are made of is established), entries of
 * more senses first, shorter headwords first, then dictionary order; the
 * equal group stays in dictionary order. A ranked lookup takes each line
 * of those groups apart, which allocates.
 *
 * The lines that begin with a character are found from its first-entry
 * range when the dictionary is ordered by the bytes of its headwords, else
 * from a table of its headwords (see dix_hanzi_path): the DIX_EQUAL and
 * DIX_PREFIX lines are found there. The DIX_CONTAINS lines of a word of two
 * or more different hanzi are found through the postings of its hanzi
 * (those of at most four, the rarest).
 * A word that begins with no hanzi ("T恤", "3Q", "々") is found in that
 * table of headwords, which then also holds the entry lines that begin
 * with no hanzi (no index lists them): its first lookup reads the whole
 * dictionary, whatever the order, and the table stays until dix_close.
 * Such entry lines (the text after their headword and any blanks begins
 * with "[" or "/") are found by the words that begin as they do, in every
 * group, and not by a word that begins with a hanzi. The later pieces of a line longer than
 * the builder's read (2047 bytes) have no headword and are never found.
 * Every line is checked against the word before it is handed out: there
 * are no false hits.
 *
 * Reads: two first-entry values, a few lines of the first hanzi's range
 * (about log2 of its size in 4 KiB reads, then the lines that begin with
 * the word; the whole range for a word of one hanzi with DIX_CONTAINS);
 * for DIX_CONTAINS the postings of up to four hanzi and each line their
 * intersections leave. On DIX_HANZI_TABLE the first Chinese lookup of the
 * reader reads the whole dictionary (so does the first of a word that
 * begins with no hanzi on either path); later ones read only the lines
 * found and the postings.
 * Memory: within the cursor, unless a character begins more than 2698
 * headwords; then the cursor's list of lines grows, once.
 * Returns DIX_OK, DIX_EMISUSE, DIX_ENOINDEX, DIX_EQUERY (no headword's
 * text), DIX_ENOMEM (for the table), DIX_EIO or DIX_EDAMAGED. */
#define DIX_EQUAL 1
#define DIX_PREFIX 2
#define DIX_CONTAINS 4
#define DIX_ALL 7
#define DIX_HANZI_RANKED 8
int dix_find_hanzi(dix_cursor* cursor, const char* word, size_t length, int groups);

/* One line found. */
typedef struct dix_line {
  uint32_t offset;    /* where the line starts in the dictionary */
  uint32_t length;    /* its bytes through its line feed (a last line may have none) */
  const char* bytes;  /* the first `available` of them: valid until the next call */
  uint32_t available; /* `length`, or DIX_LINE_BYTES for a longer line */
  int group;          /* dix_find_hanzi: DIX_EQUAL, DIX_PREFIX or DIX_CONTAINS;
                         dix_find_words: 1 when a sense is the query, else 0 */
} dix_line;

/* Most bytes of one line that dix_next hands out; dix_read gives the rest. */
#define DIX_LINE_BYTES 8192

/* The next line of the last lookup on `cursor`, in *line. Returns DIX_ROW,
 * DIX_DONE when there are no more, or DIX_EIO / DIX_EDAMAGED (the lookup
 * then ends: further calls give the same code). */
int dix_next(dix_cursor* cursor, dix_line* line);

/* Reads up to `size` dictionary bytes at `offset` into `buffer`; stores the
 * count in *got (less at the end of the dictionary). Returns DIX_OK,
 * DIX_EMISUSE or DIX_EIO. */
int dix_read(dix_cursor* cursor, uint32_t offset, char* buffer, size_t size, size_t* got);

/* The first two lines of the dictionary (its header: the builders never
 * index them; DICCONV puts the title and the licence there), each without
 * its line end, cut at `size`-1 bytes and NUL-terminated. Either buffer may
 * be NULL. Returns DIX_OK, DIX_EMISUSE or DIX_EIO. */
int dix_header(dix_cursor* cursor, char* first, char* second, size_t size);

/* What dix_check_dictionary reports, one call of `warn` each. */
#define DIX_WARN_ORDER 1      /* an entry's headword sorts before the one above it */
#define DIX_WARN_NO_END 2     /* the last line has no line feed: the builders leave it out */
#define DIX_WARN_NOT_GB2312 4 /* bytes that are no GB2312 text (a UTF-8 file?) */

/* Reads the dictionary whole and calls `warn(context, warning, message)`
 * for each warning above that applies, at most once each, with the first
 * place met; `warn` may be NULL. Stores the warnings found, ORed, in
 * *warnings (may be NULL). These are warnings about the dictionary, not
 * faults of an index: lookups of the lines that begin with a character rely
 * on the order (DIX_WARN_ORDER also puts the reader's Chinese lookups on
 * the table of headwords, see dix_hanzi_path), and a line the builders
 * left out is in no index.
 * Memory: the whole dictionary, for the time of the call.
 * Returns DIX_OK, DIX_EMISUSE, DIX_ENOMEM or DIX_EIO. */
typedef void (*dix_warn_fn)(void* context, int warning, const char* message);
int dix_check_dictionary(dix_cursor* cursor, dix_warn_fn warn, void* context, int* warnings);

/* Reads done through the cursor so far (each pread counts one), for
 * measuring. */
uint64_t dix_cursor_reads(const dix_cursor* cursor);

/* Word frequencies. A frequency file ("LOOKIX frequencies" makes it from a
 * word-frequency list; FREQIX.DIC beside the dictionary by convention) says
 * how common the headword of each entry line is, and may say the word
 * limit the forward index was built with. A reader without one ranks as
 * described at each lookup; with one, the rankings put common words first:
 * dix_find_words ranks a sense that is the query first, then lines with a
 * sense that holds the words and bears no note of a register, a dialect or
 * a bound form ("(bound form)", "(Wu dialect)", "(archaic)" before, in or
 * after it), then whether that sense is the entry's first, then the more
 * frequent word (a one-character headword weighs a quarter of its count),
 * then GB2312 level 1, compounds, sense count, headword length; a line
 * that holds the words only inside references ("CL:...[tai2]") is not
 * found. dix_find_hanzi (DIX_HANZI_RANKED) ranks by frequency right after
 * the references, dix_find_pinyin right after the syllable count and the
 * references, before proper names.
 *
 * dix_attach_frequencies reads the file at `path` whole (about 4 bytes per
 * entry line with a known frequency, kept until dix_close) and checks it:
 * its header and checksums, and that it was made for a dictionary of this
 * size. dix_attach_frequencies_fd does the same on a descriptor open for
 * reading, read with pread and not kept. On failure the reader ranks as
 * without a file, and dix_frequencies_warning says why.
 * REQUIRES: no cursor of the reader is open (the reader does not change
 * while it is used).
 * Returns DIX_OK, DIX_EMISUSE, DIX_ENOMEM, DIX_EOPEN, DIX_EIO or
 * DIX_EDAMAGED (damaged, or made for another dictionary). */
int dix_attach_frequencies(dix_reader* reader, const char* path);
int dix_attach_frequencies_fd(dix_reader* reader, int fd);

/* 1 while the rankings use a frequency file, else 0. A lookup that meets a
 * record that does not fit its line (the dictionary changed since the file
 * was made) stops the reader from using the file, for good, and ranks
 * without it; so does dix_pinyin_open, which compares the file with the
 * whole dictionary. A ranking is never made from a file that was found
 * not to fit. */
int dix_has_frequencies(const dix_reader* reader);

/* Why an attached frequency file is not used (damaged, of another
 * dictionary, found not to fit), or NULL when none was refused. Valid, and
 * unchanged, until the next attach or dix_close. */
const char* dix_frequencies_warning(const dix_reader* reader);

/* The word limit the forward index was built with, as the frequency file
 * records it; 0 when no file is used or it does not record one. */
int dix_frequencies_word_limit(const dix_reader* reader);

/* Reads the dictionary whole and compares the attached frequency file with
 * it: the dictionary's checksum, and that every record names the start of
 * an entry line of its headword. A file that does not fit is refused (as
 * above). Returns DIX_OK (it fits, or none is used), DIX_EDAMAGED (the
 * cursor's message says why), DIX_EMISUSE, DIX_ENOMEM or DIX_EIO. */
int dix_check_frequencies(dix_cursor* cursor);

/* Pinyin lookups. The index files hold no readings: a pinyin table is made
 * in memory from the whole dictionary, once, and then serves any number of
 * lookups from any number of threads (it is never changed). A table
 * belongs to the reader whose cursor made it and is closed before it.
 *
 * dix_pinyin_open reads the dictionary through `cursor` and stores a new
 * table in *table. Memory: about 30 bytes per entry line (dix_pinyin_memory
 * tells), and the dictionary's size while it is made. Returns DIX_OK,
 * DIX_EMISUSE, DIX_ENOMEM or DIX_EIO (the message is the cursor's). */
typedef struct dix_pinyin dix_pinyin;
int dix_pinyin_open(dix_cursor* cursor, dix_pinyin** table);
void dix_pinyin_close(dix_pinyin* table);
size_t dix_pinyin_memory(const dix_pinyin* table);

/* Looks up the entry lines whose reading is the pinyin `query` (`length`
 * bytes of UTF-8; GB2312's accented letters are taken too): tone numbers
 * ("dian4 nao3", "dian4nao3"), tone marks ("diàn nǎo") or none ("dian
 * nao", "diannao"), u-umlaut as itself, "v" or "u:", syllables with or
 * without spaces, apostrophes or hyphens between them. Case does not
 * matter. A syllable without a tone matches any; a tone given must be the
 * line's (5 or 0 is the neutral tone); a space or a tone number between two
 * letters must fall between two syllables of the line's reading.
 *
 * `groups`: DIX_EQUAL for the lines whose reading is the query, DIX_PREFIX
 * for those whose reading begins with it and is longer; they come in that
 * order (dix_line.group says which), each ranked as a learner looks words
 * up: fewer syllables first, then common words before proper names (those
 * whose reading starts with a capital), entries of their own before those
 * that only refer to another ("variant of ...", "see ..."), headwords of
 * GB2312's first level alone first, words more entries are made with first
 * (for a character, the common words that hold it; for a longer word,
 * the entries that begin with it), shorter headwords, dictionary order. Each line is read and
 * checked against the query before it is handed out; a line that no longer has the reading the
 * table holds gives DIX_EIO (the dictionary changed: make a new table).
 * Returns DIX_OK (then dix_next gives the lines), DIX_EMISUSE, DIX_EQUERY
 * (not pinyin) or DIX_EIO. */
int dix_find_pinyin(dix_cursor* cursor, const dix_pinyin* table, const char* query, size_t length,
                    int groups);

/* The pinyin `query` (as dix_find_pinyin takes it) in the dictionary's own
 * form, lower case, syllables apart, tone numbers where the query gives
 * them: "Diànnǎo" gives "dian4 nao3", "nv3er2" "nv3 er2". Into `out`, room
 * for `size` bytes, a NUL added when room is left; the count in *written.
 * Returns DIX_OK, DIX_EMISUSE, DIX_EQUERY (not pinyin) or DIX_ECONVERT (no
 * room). Safe from any thread. */
int dix_pinyin_normalize(const char* query, size_t length, char* out, size_t size, size_t* written);

/* A reading as the dictionary writes it ("dian4 nao3", "lu:4", GB2312
 * bytes) in UTF-8 with tone marks ("diàn nǎo", "lǜ"); the neutral tone
 * ("ma5") has no mark; a syllable without a vowel ("m2") and what is no
 * syllable are kept as written, in UTF-8. Into `out` as
 * dix_pinyin_normalize (UTF-8 needs at most twice the reading's bytes).
 * Returns DIX_OK, DIX_EMISUSE or DIX_ECONVERT (no room). */
int dix_pinyin_marks(const char* reading, size_t length, char* out, size_t size, size_t* written);

/* Suggestions for English words. A keyword set holds every keyword of the
 * dictionary as the forward builder finds it under `word_limit` (the limit
 * the forward index was built with), with how many lines hold each: the
 * words a lookup can find. Made once, in memory, from the whole
 * dictionary, through `cursor`; never changed, so any thread may use it.
 * Memory: about 21 bytes per keyword (dix_keywords_memory tells), and the
 * dictionary's size while it is made. Returns DIX_OK, DIX_EMISUSE,
 * DIX_ENOMEM or DIX_EIO. */
typedef struct dix_keywords dix_keywords;
int dix_keywords_open(dix_cursor* cursor, int word_limit, dix_keywords** set);
void dix_keywords_close(dix_keywords* set);
size_t dix_keywords_memory(const dix_keywords* set);
/* The number of keywords in the set. */
size_t dix_keywords_count(const dix_keywords* set);

/* The keywords of `set` for the word `word` (`length` bytes of ASCII
 * letters, any case):
 *   DIX_SUGGEST_EXACT  the word itself, when it is a keyword;
 *   DIX_SUGGEST_PREFIX the keywords that begin with it, itself included;
 *   DIX_SUGGEST_NEAR   those one edit away: a letter left out, added or
 *                      changed, or two neighbours swapped ("compter" gives
 *                      "computer"); the word itself is not among them.
 * Ranked: the keywords more lines hold first, then alphabetically; for
 * DIX_SUGGEST_NEAR, first those the word left a letter out of or swapped
 * two letters of ("wich": "which"), then those it changed or added a letter
 * to ("rich"), the slips typists make in that order of likelihood. Stores
 * up to `most` of them in words[] (lower case, NUL-terminated, valid until
 * dix_keywords_close) and the number there are in *found (may be more than
 * `most`). Returns DIX_OK (also when none is found), DIX_EMISUSE, DIX_EQUERY
 * (a byte that is no ASCII letter, or more than 255) or DIX_ENOMEM. Safe
 * from any thread. */
#define DIX_SUGGEST_EXACT 0
#define DIX_SUGGEST_PREFIX 1
#define DIX_SUGGEST_NEAR 2
int dix_suggest(const dix_keywords* set, const char* word, size_t length, int kind,
                const char** words, size_t most, size_t* found);

/* Converts `length` bytes of `text` from UTF-8 to GB2312 (dix_to_gb2312) or
 * from the dictionary's GB2312 to UTF-8 (dix_to_utf8) into `out`, which has
 * room for `size` bytes; stores the bytes written in *written and adds a
 * NUL when room is left. dix_to_gb2312 fails with DIX_ECONVERT on text that
 * is not UTF-8 or has no GB2312 form; dix_to_utf8 reads GB2312 only (no
 * GBK) and puts "?" for each byte that is no part of a GB2312 character (a
 * lead byte before a byte that cannot end a code leaves that byte to be
 * read for itself). Both give DIX_ECONVERT when `out` is too small (UTF-8
 * needs at most 3/2 of the GB2312 bytes, GB2312 at most the UTF-8 bytes).
 * Safe from any thread, without locks or allocation. */
int dix_to_gb2312(const char* text, size_t length, char* out, size_t size, size_t* written);
int dix_to_utf8(const char* text, size_t length, char* out, size_t size, size_t* written);

#ifdef __cplusplus
}
#endif

#endif /* DIXREAD_H */
