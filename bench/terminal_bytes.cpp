// Bytes the terminal back end sends for a full repaint of 80 x 25 cells of
// varying attributes and for a one-cell change, side by side with a plain
// ncurses program painting the same screen, for letters and for wide
// (Japanese) characters; the time of a repaint, min / median / max; and
// resident memory around 100,000 windows made and removed. Runs on a
// pseudo-terminal of its own, in a UTF-8 locale:
//   cmake -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUTRIMIX_BENCH=ON
//   ninja -C build-release terminal_bytes && build-release/terminal_bytes
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/console/console.h"
#include "platform/terminal/curses_terminal.h"
#include "tests/support/scripted_terminal.h"

namespace {

int master_fd = -1;

// The far end of the terminal reading all the while, as a terminal does,
// so that no write of a timed repaint waits for it.
class Reader {
 public:
  Reader()
      : thread_([this] {
          char buf[65536];
          while (!stop_) {
            pollfd p{master_fd, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) (void)!read(master_fd, buf, sizeof buf);
          }
        }) {}
  ~Reader() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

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

platform::Screen varied_screen(int shift = 0) {
  platform::Screen s;
  for (int r = 0; r < platform::screen_rows; ++r)
    for (int c = 0; c < platform::screen_cols; ++c)
      s.at(r, c) = platform::Cell{static_cast<char32_t>('A' + (r * 7 + c + shift) % 26),
                                  static_cast<std::uint8_t>((r * 3 + c / 5) % 128), false};
  return s;
}

// The same with a wide character in every two cells.
platform::Screen wide_screen(int shift = 0) {
  platform::Screen s = varied_screen();
  for (int r = 0; r < platform::screen_rows; ++r)
    for (int c = 0; c + 1 < platform::screen_cols; c += 2) {
      s.at(r, c).ch = static_cast<char32_t>(0x4E00 + (r * 7 + c + shift) % 500);
      s.at(r, c + 1).ch = platform::wide_tail;
      s.at(r, c + 1).attr = s.at(r, c).attr;
    }
  return s;
}

struct Result {
  long full = 0, one = 0;
  std::vector<double> repaint_us;  // one per round of 50 repaints
};

void ours(platform::Screen (*make)(int), Result& res) {
  std::string error;
  auto term = platform::CursesTerminal::open(error);
  if (!term) {
    std::fprintf(stderr, "cannot open terminal: %s\n", error.c_str());
    std::exit(1);
  }
  drain();
  platform::Screen s = make(0);
  term->show(s);
  res.full = drain();
  s.at(12, 40).ch = s.at(12, 41).ch == platform::wide_tail ? U'語' : U'#';
  term->show(s);
  res.one = drain();
  // Repaints of two screens that differ in every cell, in turn.
  platform::Screen a = make(1), b = make(2);
  Reader far_end;
  for (int round = 0; round < 11; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 50; ++k) term->show(k % 2 ? a : b);
    auto end = std::chrono::steady_clock::now();
    res.repaint_us.push_back(std::chrono::duration<double, std::micro>(end - start).count() / 50);
  }
  term.reset();  // its last screen goes out while the far end still reads
}

void plain(platform::Screen (*make)(int), long& full, long& one) {
  SCREEN* scr = newterm(nullptr, stdout, stdin);
  set_term(scr);
  start_color();
  raw();
  noecho();
  drain();
  platform::Screen s = make(0);
  short next = 1;
  short pairs[128] = {};
  auto paint = [&](int r, int c) {
    const platform::Cell& cell = s.at(r, c);
    if (cell.ch == platform::wide_tail) return;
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
  s.at(12, 40).ch = s.at(12, 41).ch == platform::wide_tail ? U'語' : U'#';
  paint(12, 40);
  refresh();
  one = drain();
  endwin();
  delscreen(scr);
  drain();
}

std::string spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.1f / %.1f / %.1f us", v.front(), v[v.size() / 2], v.back());
  return buf;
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
  std::setlocale(LC_ALL, "C.UTF-8");
  Result letters, wide;
  long plain_full = 0, plain_one = 0, plain_wide_full = 0, plain_wide_one = 0;
  ours(varied_screen, letters);
  plain(varied_screen, plain_full, plain_one);
  ours(wide_screen, wide);
  plain(wide_screen, plain_wide_full, plain_wide_one);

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

  auto ratio = [](long a, long b) { return b ? static_cast<double>(a) / static_cast<double>(b) : 0.0; };
  dprintf(report,
          "letters: full repaint %ld bytes (plain ncurses %ld, ratio %.2f), one cell %ld (plain %ld)\n",
          letters.full, plain_full, ratio(letters.full, plain_full), letters.one, plain_one);
  dprintf(report,
          "wide:    full repaint %ld bytes (plain ncurses %ld, ratio %.2f), one cell %ld (plain %ld)\n",
          wide.full, plain_wide_full, ratio(wide.full, plain_wide_full), wide.one, plain_wide_one);
  dprintf(report, "a repaint of every cell, min / median / max: letters %s, wide %s\n",
          spread(letters.repaint_us).c_str(), spread(wide.repaint_us).c_str());
  dprintf(report, "resident memory around 100,000 windows: %ld KiB before, %ld KiB after\n", before, after);
  return 0;
}
