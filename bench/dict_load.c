/* A bounded load generator for DICT servers, on loopback (127.0.0.1):
 *   dict_load persistent PORT CONNECTIONS SECONDS WORDS DATABASE
 *       CONNECTIONS clients, each sending DEFINE after DEFINE on one
 *       connection, each waiting for its answer before the next
 *   dict_load reconnect PORT CONNECTIONS SECONDS WORDS DATABASE
 *       the same with a new connection per DEFINE (and QUIT), as the dict
 *       client is used
 *   dict_load hold PORT CONNECTIONS SECONDS WORDS DATABASE
 *       opens CONNECTIONS connections at once, holds them SECONDS (printing
 *       "held N" on standard error when all are open), then sends one
 *       DEFINE on each and checks its answer
 *   dict_load burst PORT CONNECTIONS SECONDS WORDS DATABASE COUNT COMMAND
 *       persistent, while one more client sends COUNT times COMMAND (a
 *       MATCH, say) at once, a second into the run, and reads the answers
 * WORDS is a file of one query word per line, taken in turn. Prints one line:
 *   queries=N errors=N nomatch=N seconds=S qps=Q p50_us=N p99_us=N max_us=N
 * (burst adds burst_ms=N, the time the burst took). An error is a refused
 * or broken connection, an answer that is neither definitions nor 552, or
 * an answer that differs from the first answer to the same word (the
 * statistics some servers append to "250 ok" aside). Every socket sets
 * TCP_NODELAY and TCP_QUICKACK, so that no side waits for a delayed ACK.
 * It runs SECONDS (at most 120) and never more than SECONDS + 60 in all; the
 * exit status is 0 when there was no error. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum mode { PERSISTENT, RECONNECT, HOLD, BURST };

static enum mode mode;
static int port;
static int seconds;
static char** words;
static size_t word_count;
static const char* database;
static _Atomic uint64_t* first_answer; /* per word: hash of its first answer, 0 none */
static atomic_int stop;
static atomic_int held;
static atomic_int hold_release;
static atomic_int told; /* whether the first error was described */

/* Describes the first error on standard error, so that a count of errors
 * comes with one example. */
static void tell(const char* what, const char* word) {
  if (atomic_exchange(&told, 1) == 0) fprintf(stderr, "dict_load: first error: %s (%s)\n", what, word);
}

static double now_s(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

static void fail(const char* message) {
  fprintf(stderr, "dict_load: %s\n", message);
  exit(2);
}

/* One connection and what it has read but not yet taken. */
struct conn {
  int fd;
  char buffer[65536];
  size_t start, end;
};

static void quickack(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
}

static int conn_open(struct conn* c) {
  c->start = c->end = 0;
  c->fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (c->fd < 0) return -1;
  int one = 1;
  setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  quickack(c->fd);
  struct timeval timeout = {10, 0};
  setsockopt(c->fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  struct sockaddr_in address = {0};
  address.sin_family = AF_INET;
  address.sin_port = htons((uint16_t)port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(c->fd, (struct sockaddr*)&address, sizeof address) != 0) {
    close(c->fd);
    c->fd = -1;
    return -1;
  }
  return 0;
}

static void conn_close(struct conn* c) {
  if (c->fd >= 0) close(c->fd);
  c->fd = -1;
}

/* The next line (its CR LF cut off, NUL-terminated) in *line; its length,
 * or -1 when the connection ends or times out. */
static long conn_line(struct conn* c, char** line) {
  for (;;) {
    char* lf = memchr(c->buffer + c->start, '\n', c->end - c->start);
    if (lf != NULL) {
      *line = c->buffer + c->start;
      size_t length = (size_t)(lf - *line);
      c->start += length + 1;
      if (length > 0 && (*line)[length - 1] == '\r') --length;
      (*line)[length] = '\0';
      return (long)length;
    }
    if (c->start > 0) {
      memmove(c->buffer, c->buffer + c->start, c->end - c->start);
      c->end -= c->start;
      c->start = 0;
    }
    if (c->end == sizeof c->buffer) return -1; /* a line longer than the buffer */
    ssize_t got = recv(c->fd, c->buffer + c->end, sizeof c->buffer - c->end, 0);
    if (got <= 0) return -1;
    quickack(c->fd);
    c->end += (size_t)got;
  }
}

static int conn_send(struct conn* c, const char* text, size_t length) {
  while (length > 0) {
    ssize_t sent = send(c->fd, text, length, MSG_NOSIGNAL);
    if (sent <= 0) return -1;
    text += sent;
    length -= (size_t)sent;
  }
  return 0;
}

enum answer { DEFINITION, NO_MATCH, OTHER, BROKEN };

static uint64_t mix(uint64_t hash, const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) hash = (hash ^ (unsigned char)text[i]) * 1099511628211ULL;
  return hash;
}

/* Reads one answer; its kind, and in *hash a hash of its lines (the final
 * status line by its code only). */
static enum answer read_answer(struct conn* c, uint64_t* hash) {
  *hash = 1469598103934665603ULL;
  int in_body = 0;
  for (;;) {
    char* line;
    long length = conn_line(c, &line);
    if (length < 0) return BROKEN;
    if (in_body) {
      if (strcmp(line, ".") == 0) in_body = 0;
      *hash = mix(*hash, line, (size_t)length + 1);
      continue;
    }
    if (length < 3) return OTHER;
    int code = atoi(line);
    if (code == 150 || code == 151 || code == 152) {
      in_body = code != 150;
      *hash = mix(*hash, line, (size_t)length + 1);
      continue;
    }
    *hash = mix(*hash, line, 3);
    if (code == 250) return DEFINITION;
    if (code == 552) return NO_MATCH;
    return OTHER;
  }
}

struct stats {
  long queries, errors, nomatch;
  uint32_t* latencies; /* microseconds */
  size_t count, room;
};

static void note(struct stats* s, double seconds_taken) {
  if (s->count == s->room) {
    s->room = s->room ? s->room * 2 : 4096;
    s->latencies = realloc(s->latencies, s->room * sizeof *s->latencies);
    if (s->latencies == NULL) fail("out of memory");
  }
  double us = seconds_taken * 1e6;
  s->latencies[s->count++] = us > 4e9 ? 4000000000u : (uint32_t)us;
}

/* Sends DEFINE for word `w` on `c` and checks the answer. 0, or -1 when the
 * connection broke. */
static int define(struct conn* c, size_t w, struct stats* s) {
  char request[1200];
  int length = snprintf(request, sizeof request, "DEFINE %s %s\r\n%s", database, words[w],
                        mode == RECONNECT ? "QUIT\r\n" : "");
  if (length <= 0 || (size_t)length >= sizeof request) fail("a query word is too long");
  double start = now_s();
  uint64_t hash;
  enum answer kind = conn_send(c, request, (size_t)length) == 0 ? read_answer(c, &hash) : BROKEN;
  note(s, now_s() - start);
  ++s->queries;
  if (kind == BROKEN || kind == OTHER) {
    ++s->errors;
    tell(kind == BROKEN ? "connection broken or timed out" : "an answer that is no definition",
         words[w]);
    return kind == BROKEN ? -1 : 0;
  }
  if (kind == NO_MATCH) ++s->nomatch;
  uint64_t expected = 0;
  if (!atomic_compare_exchange_strong(&first_answer[w], &expected, hash) && expected != hash) {
    ++s->errors; /* not the answer this word had before */
    tell("an answer unlike the first to the same word", words[w]);
  }
  return 0;
}

static int banner(struct conn* c) {
  char* line;
  return conn_line(c, &line) >= 3 && strncmp(line, "220", 3) == 0 ? 0 : -1;
}

struct client {
  pthread_t thread;
  size_t first_word;
  struct stats stats;
};

static void* run_client(void* argument) {
  struct client* me = argument;
  struct stats* s = &me->stats;
  struct conn* c = malloc(sizeof *c);
  if (c == NULL) fail("out of memory");
  c->fd = -1;
  size_t w = me->first_word;
  if (mode == HOLD) {
    if (conn_open(c) != 0 || banner(c) != 0) {
      ++s->errors;
      ++held; /* counted as arrived, so that the hold does not wait for it */
      conn_close(c);
      free(c);
      return NULL;
    }
    ++held;
    while (!atomic_load(&hold_release)) usleep(10000);
    if (define(c, w % word_count, s) != 0) ++s->errors;
    conn_close(c);
    free(c);
    return NULL;
  }
  while (!atomic_load(&stop)) {
    if (c->fd < 0) {
      if (conn_open(c) != 0 || banner(c) != 0) {
        ++s->errors;
        tell("no connection or no banner", "-");
        conn_close(c);
        usleep(10000);
        continue;
      }
    }
    int broken = define(c, w++ % word_count, s);
    if (broken || mode == RECONNECT) conn_close(c);
  }
  conn_close(c);
  free(c);
  return NULL;
}

struct burst {
  pthread_t thread;
  int count;
  const char* command;
  double taken;
  long errors;
};

static void* run_burst(void* argument) {
  struct burst* b = argument;
  usleep(1000000);
  struct conn* c = malloc(sizeof *c);
  if (c == NULL || conn_open(c) != 0 || banner(c) != 0) {
    b->errors = 1;
    free(c);
    return NULL;
  }
  size_t length = strlen(b->command) + 2;
  char* all = malloc(length * (size_t)b->count + 1);
  if (all == NULL) fail("out of memory");
  for (int i = 0; i < b->count; ++i) {
    memcpy(all + length * (size_t)i, b->command, length - 2);
    memcpy(all + length * (size_t)i + length - 2, "\r\n", 2);
  }
  double start = now_s();
  if (conn_send(c, all, length * (size_t)b->count) != 0) b->errors = 1;
  for (int i = 0; i < b->count && !b->errors; ++i) {
    uint64_t hash;
    enum answer kind = read_answer(c, &hash);
    if (kind == BROKEN || kind == OTHER) b->errors = 1;
  }
  b->taken = now_s() - start;
  free(all);
  conn_close(c);
  free(c);
  return NULL;
}

static int by_value(const void* a, const void* b) {
  uint32_t x = *(const uint32_t*)a, y = *(const uint32_t*)b;
  return x < y ? -1 : x > y;
}

static void read_words(const char* path) {
  FILE* file = fopen(path, "r");
  if (file == NULL) fail("cannot read the words file");
  char line[1100];
  size_t room = 0;
  while (fgets(line, sizeof line, file) != NULL) {
    line[strcspn(line, "\r\n")] = '\0';
    if (line[0] == '\0') continue;
    if (word_count == room) {
      room = room ? room * 2 : 256;
      words = realloc(words, room * sizeof *words);
      if (words == NULL) fail("out of memory");
    }
    words[word_count++] = strdup(line);
  }
  fclose(file);
  if (word_count == 0) fail("no words");
  first_answer = calloc(word_count, sizeof *first_answer);
  if (first_answer == NULL) fail("out of memory");
}

int main(int argc, char** argv) {
  if (argc < 7) {
    fail("usage: dict_load persistent|reconnect|hold|burst PORT CONNECTIONS SECONDS WORDS "
         "DATABASE [COUNT COMMAND]");
  }
  if (strcmp(argv[1], "persistent") == 0) {
    mode = PERSISTENT;
  } else if (strcmp(argv[1], "reconnect") == 0) {
    mode = RECONNECT;
  } else if (strcmp(argv[1], "hold") == 0) {
    mode = HOLD;
  } else if (strcmp(argv[1], "burst") == 0 && argc == 9) {
    mode = BURST;
  } else {
    fail("unknown mode");
  }
  port = atoi(argv[2]);
  int connections = atoi(argv[3]);
  seconds = atoi(argv[4]);
  if (port <= 0 || port > 65535 || connections < 1 || connections > 5000 || seconds < 1 ||
      seconds > 120) {
    fail("PORT, CONNECTIONS (1-5000) or SECONDS (1-120) out of range");
  }
  read_words(argv[5]);
  database = argv[6];
  alarm((unsigned)seconds + 60); /* the bound, whatever the server does */

  struct client* clients = calloc((size_t)connections, sizeof *clients);
  if (clients == NULL) fail("out of memory");
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  double start = now_s();
  for (int i = 0; i < connections; ++i) {
    clients[i].first_word = (size_t)i * 7;
    if (pthread_create(&clients[i].thread, &attributes, run_client, &clients[i]) != 0) {
      fail("cannot start a client thread");
    }
  }
  struct burst burst = {0};
  if (mode == BURST) {
    burst.count = atoi(argv[7]);
    burst.command = argv[8];
    if (burst.count < 1 || burst.count > 100000) fail("COUNT out of range");
    if (pthread_create(&burst.thread, NULL, run_burst, &burst) != 0) fail("no burst thread");
  }
  if (mode == HOLD) {
    while (atomic_load(&held) < connections && now_s() - start < 60) usleep(10000);
    fprintf(stderr, "held %d\n", atomic_load(&held));
    sleep((unsigned)seconds);
    start = now_s();
    atomic_store(&hold_release, 1);
  } else {
    usleep((useconds_t)seconds * 1000000u);
    atomic_store(&stop, 1);
  }
  struct stats all = {0};
  for (int i = 0; i < connections; ++i) {
    pthread_join(clients[i].thread, NULL);
    struct stats* s = &clients[i].stats;
    all.queries += s->queries;
    all.errors += s->errors;
    all.nomatch += s->nomatch;
    for (size_t k = 0; k < s->count; ++k) note(&all, s->latencies[k] / 1e6);
    free(s->latencies);
  }
  double elapsed = now_s() - start;
  if (mode == BURST) {
    pthread_join(burst.thread, NULL);
    all.errors += burst.errors;
  }
  qsort(all.latencies, all.count, sizeof *all.latencies, by_value);
#define PERCENTILE(p) (all.count ? all.latencies[(size_t)((all.count - 1) * (p))] : 0u)
  printf("queries=%ld errors=%ld nomatch=%ld seconds=%.3f qps=%.0f p50_us=%u p99_us=%u max_us=%u",
         all.queries, all.errors, all.nomatch, elapsed, mode == HOLD ? 0.0 : all.queries / elapsed,
         PERCENTILE(0.5), PERCENTILE(0.99), PERCENTILE(1.0));
  if (mode == BURST) printf(" burst_ms=%.0f", burst.taken * 1000);
  printf("\n");
  return all.errors == 0 ? 0 : 1;
}
