// Bytes the terminal back end sends for a full repaint of 80 x 25 cells of
// varying attributes and for a one-cell change, side by side with a plain
// ncurses program painting the same screen; and resident memory around
// 100,000 windows made and removed. Runs on a pseudo-terminal of its own:
//   cmake -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUTRIMIX_BENCH=ON
//   ninja -C build-release terminal_bytes && build-release/terminal_bytes
#include <curses.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/curses_terminal.h"
#include "tests/support/scripted_terminal.h"

namespace {

int master_fd = -1;

long drain() {
  usleep(20000);
  long total = 0;
  char buf[65536];
  for (;;) {
    ssize_t n = read(master_fd, buf, sizeof buf);
    if (n <= 0) break;
    total += n;
  }
  return total;
}

platform::Screen varied_screen() {
  platform::Screen s;
  for (int r = 0; r < platform::screen_rows; ++r)
    for (int c = 0; c < platform::screen_cols; ++c)
      s.at(r, c) = platform::Cell{static_cast<char32_t>('A' + (r * 7 + c) % 26),
                                  static_cast<std::uint8_t>((r * 3 + c / 5) % 128), false};
  return s;
}

void ours(long& full, long& one) {
  std::string error;
  auto term = platform::CursesTerminal::open(error);
  if (!term) {
    std::fprintf(stderr, "cannot open terminal: %s\n", error.c_str());
    std::exit(1);
  }
  drain();
  platform::Screen s = varied_screen();
  term->show(s);
  full = drain();
  s.at(12, 40).ch = U'#';
  term->show(s);
  one = drain();
  term.reset();
  drain();
}

void plain(long& full, long& one) {
  SCREEN* scr = newterm(nullptr, stdout, stdin);
  set_term(scr);
  start_color();
  raw();
  noecho();
  drain();
  platform::Screen s = varied_screen();
  short next = 1;
  short pairs[128] = {};
  auto paint = [&](int r, int c) {
    const platform::Cell& cell = s.at(r, c);
    int a = cell.attr & 0x7F;
    if (!pairs[a]) {
      static const short map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
      init_pair(next, map[a & 7], map[(a >> 4) & 7]);
      pairs[a] = next++;
    }
    wchar_t wc[2] = {static_cast<wchar_t>(cell.ch), 0};
    cchar_t cc;
    setcchar(&cc, wc, (a & 8) ? A_BOLD : A_NORMAL, pairs[a], nullptr);
    mvadd_wch(r, c, &cc);
  };
  for (int r = 0; r < platform::screen_rows; ++r)
    for (int c = 0; c < platform::screen_cols; ++c) paint(r, c);
  refresh();
  full = drain();
  s.at(12, 40).ch = U'#';
  paint(12, 40);
  refresh();
  one = drain();
  endwin();
  delscreen(scr);
  drain();
}

long rss_kib() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

int main() {
  int slave = -1;
  struct winsize ws = {25, 80, 0, 0};
  if (openpty(&master_fd, &slave, nullptr, nullptr, &ws) != 0) return 1;
  fcntl(master_fd, F_SETFL, O_NONBLOCK);
  int report = dup(2);
  dup2(slave, 0);
  dup2(slave, 1);
  dup2(slave, 2);
  setenv("TERM", "xterm-256color", 1);
  long our_full = 0, our_one = 0, plain_full = 0, plain_one = 0;
  ours(our_full, our_one);
  plain(plain_full, plain_one);

  testing_support::ScriptedTerminal term;
  platform::Console con(term);
  con.make_window({1, 7, 0, "", 0, 0, 25, 80});
  long before = rss_kib();
  for (int k = 0; k < 100000; ++k) {
    con.make_window({26, 7, 7, "ERROR", 4, 2, 19, 75});
    con.write("Sorry; the error");
    con.remove(26, true);
  }
  long after = rss_kib();

  dprintf(report, "full repaint: %ld bytes (plain ncurses %ld, ratio %.2f)\n", our_full, plain_full,
          plain_full ? static_cast<double>(our_full) / static_cast<double>(plain_full) : 0.0);
  dprintf(report, "one cell:     %ld bytes (plain ncurses %ld)\n", our_one, plain_one);
  dprintf(report, "resident memory around 100,000 windows: %ld KiB before, %ld KiB after\n", before, after);
  return 0;
}
