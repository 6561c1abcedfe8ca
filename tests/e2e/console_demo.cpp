// A small program of the platform alone, for the end-to-end tests: a framed
// window that names every key typed, a slow list to hold with Ctrl-S, and
// the printer/log switch on Alt-P. 'q' ends it with status 0. Keys read are
// numbered, so that a test can tell that a key was taken by the console.
#include <cstdio>
#include <string>

#include "platform/base/error.h"
#include "platform/console/console.h"
#include "platform/terminal/curses_terminal.h"

namespace {

std::string describe(const platform::Key& k) {
  char buf[64];
  if (k.is_ext())
    std::snprintf(buf, sizeof buf, "ext %d%s", k.scan, k.shift ? " shift" : "");
  else
    std::snprintf(buf, sizeof buf, "chr %u", static_cast<unsigned>(k.ch));
  return buf;
}

void run(platform::Console& con) {
  con.make_window({1, 0x1E, 0x1F, " DEMO ", 0, 0, 25, 80});
  con.make_window({2, 0x70, 0, "", 20, 2, 3, 40});
  con.write("inner box");
  con.select(1);
  con.write("keys: q quit, l list");
  int keys_read = 0;
  for (;;) {
    std::optional<platform::Key> k = con.read_key();
    con.move_to(2, 0);
    con.write(k ? "key " + describe(*k) + " #" + std::to_string(++keys_read) + "          "
                : "no key (Ctrl-Z)           ");
    if (!k) continue;
    if (k->is('q')) throw platform::ProgramEnd{0};
    if (k->is('l')) {
      con.move_to(4, 0);
      for (int n = 1; n <= 12; ++n) {
        con.write("list line " + std::to_string(n));
        con.newline();
        con.wait_hundredths(20);
      }
      con.write("list done");
    }
  }
}

}  // namespace

int main() {
  std::string error;
  auto term = platform::CursesTerminal::open(error);
  if (!term) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int status = 0;
  {
    platform::Console con(*term);
    try {
      run(con);
    } catch (const platform::ProgramEnd& e) {
      status = e.status;
    }
  }
  term.reset();
  return status;
}
