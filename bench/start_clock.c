/* The time a server takes from its start to its first accepted connection:
 *   start_clock PORT -- PROGRAM [ARGUMENT ...]
 * runs PROGRAM (its standard output and error to /dev/null), tries a
 * connection to 127.0.0.1:PORT every 100 µs from the moment before the
 * exec, and once one is taken, reads the server's first line (a DICT
 * server's 220 greeting; on a new connection when one is closed unread). Prints one line:
 *   accept_ms=A greeting_ms=G
 * then stops the server with SIGTERM (SIGKILL a second later) and waits
 * for it. Every server is timed the same way, whatever it prints. Gives up
 * after 20 s; the exit status is 0 when the server answered. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* A connected socket to `port`, or -1 when none is taken yet. */
static int try_connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct sockaddr_in to;
  memset(&to, 0, sizeof to);
  to.sin_family = AF_INET;
  to.sin_port = htons((unsigned short)port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, (struct sockaddr*)&to, sizeof to) == 0) {
    /* A port of the ephemeral range may be given to the connection itself
     * while no one listens: connected to itself, it is no server. */
    struct sockaddr_in own;
    socklen_t size = sizeof own;
    if (getsockname(fd, (struct sockaddr*)&own, &size) == 0 && own.sin_port != to.sin_port) {
      /* A server that never greets is given up on. */
      struct timeval wait = {5, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
      return fd;
    }
  }
  close(fd);
  return -1;
}

static void stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(pid, NULL, WNOHANG) == pid) return;
    usleep(1000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, NULL, 0);
}

int main(int argc, char** argv) {
  if (argc < 4 || strcmp(argv[2], "--") != 0) {
    fprintf(stderr, "usage: start_clock PORT -- PROGRAM [ARGUMENT ...]\n");
    return 2;
  }
  const int port = atoi(argv[1]);
  const double t0 = now_ms();
  const pid_t pid = fork();
  if (pid < 0) {
    perror("start_clock: fork");
    return 1;
  }
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  int fd = -1;
  while ((fd = try_connect(port)) < 0) {
    if (waitpid(pid, NULL, WNOHANG) == pid) {
      fprintf(stderr, "start_clock: %s ended before it took a connection\n", argv[3]);
      return 1;
    }
    if (now_ms() - t0 > 20000) {
      fprintf(stderr, "start_clock: %s took no connection in 20 s\n", argv[3]);
      stop(pid);
      return 1;
    }
    usleep(100);
  }
  const double accepted = now_ms();
  /* A server that closes a connection unanswered at first (dictd does, now
   * and then, as it starts) is asked again, for up to a second. */
  int greeted_line = 0;
  for (int tries = 0; !greeted_line && tries < 1000; ++tries) {
    if (fd < 0 && (fd = try_connect(port)) < 0) {
      usleep(1000);
      continue;
    }
    char line[512];
    size_t have = 0;
    while (have < sizeof line && memchr(line, '\n', have) == NULL) {
      const ssize_t got = read(fd, line + have, sizeof line - have);
      if (got <= 0) break;
      have += (size_t)got;
    }
    greeted_line = memchr(line, '\n', have) != NULL;
    close(fd);
    fd = -1;
  }
  const double greeted = now_ms();
  stop(pid);
  if (!greeted_line) {
    fprintf(stderr, "start_clock: %s took connections but said no line\n", argv[3]);
    return 1;
  }
  printf("accept_ms=%.2f greeting_ms=%.2f\n", accepted - t0, greeted - t0);
  return 0;
}
