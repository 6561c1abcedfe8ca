/* Runs a command on a fresh 80 x 25 pseudo-terminal that never answers
 * anything, and prints the microseconds from just before the fork until
 * the command's output holds a marker text (the painted screen). Then it
 * types one key (to end the program) and waits for it; a command that
 * does not show the marker within 5 s is killed (by its pid) and counts
 * as a failure. NAME=VALUE words before the command go into its
 * environment (no env program to exec on the way).
 *   pty_time MARKER KEY [NAME=VALUE...] COMMAND [ARG...]
 */
#define _GNU_SOURCE
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now_us(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: pty_time MARKER KEY [NAME=VALUE...] COMMAND [ARG...]\n");
    return 2;
  }
  const char* marker = argv[1];
  struct winsize ws = {25, 80, 800, 500};
  int master;
  long long t0 = now_us();
  pid_t pid = forkpty(&master, NULL, NULL, &ws);
  if (pid < 0) return 2;
  if (pid == 0) {
    int cmd = 3;
    while (cmd < argc - 1 && strchr(argv[cmd], '=')) putenv(argv[cmd++]);
    execvp(argv[cmd], argv + cmd);
    _exit(127);
  }
  static char seen[1 << 20];
  size_t len = 0;
  long long found = -1;
  while (found < 0) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    ssize_t n = read(master, seen + len, sizeof seen - 1 - len);
    if (n <= 0) break;
    len += (size_t)n;
    seen[len] = '\0';
    if (memmem(seen, len, marker, strlen(marker))) found = now_us() - t0;
    if (len >= sizeof seen - 1) len = 0;
  }
  if (found >= 0) {
    (void)!write(master, argv[2], strlen(argv[2]));
    /* Drain until the program has gone, so that it ends cleanly. */
    for (;;) {
      struct pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      if (read(master, seen, sizeof seen) <= 0) break;
    }
  }
  kill(pid, SIGKILL); /* only if it is still there */
  waitpid(pid, NULL, 0);
  close(master);
  if (found < 0) return 1;
  printf("%lld\n", found);
  return 0;
}
