// Program entry: the options, the Pantry directory, the real terminal, a
// console on it, the program. Program end arrives as ProgramEnd; the
// terminal is given back before its notice is printed, so the notice lands
// on the normal screen.
#include <cstdio>
#include <exception>
#include <string>

#include "app/app.h"
#include "app/command_line.h"
#include "app/home.h"
#include "platform/base/error.h"
#include "platform/console/console.h"
#include "platform/terminal/curses_terminal.h"

namespace {

// A closed pipe or a full disk is not a success.
int print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using Action = app::CommandLine::Action;
  app::CommandLine cl = app::parse_command_line(argc, argv);
  switch (cl.action) {
    case Action::help:
      return print(app::help_text());
    case Action::version:
      return print(app::version_text() + "\n");
    case Action::usage_error:
      std::fprintf(stderr, "nutrimix: unknown option '%s'\n%s\n", cl.option.c_str(),
                   app::usage_line().c_str());
      return 2;
    case Action::run:
      break;
  }
  std::string error;
  // Before the terminal: a failure here is one line on the normal screen.
  if (!app::enter_pantry_dir(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  auto term = platform::CursesTerminal::open(error);
  if (!term) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  platform::ProgramEnd end;
  std::string failure;
  bool mid_line = false;
  {
    platform::Console con(*term);
    try {
      app::run_program(con, cl.tail);
    } catch (const platform::ProgramEnd& e) {
      end = e;
    } catch (const std::exception& e) {
      // Nothing should get here; if it does, the terminal is still restored.
      failure = e.what();
    }
    // The screen stays on view as the program left it.
    con.present();
    mid_line = con.screen().cursor_col != 0;
  }
  term.reset();
  if (mid_line && (!failure.empty() || !end.notice.empty())) std::fputc('\n', stderr);
  if (!failure.empty()) {
    std::fprintf(stderr, "nutrimix: internal error: %s\n", failure.c_str());
    return 70;
  }
  if (!end.notice.empty()) std::fprintf(stderr, "%s\n", end.notice.c_str());
  return end.status;
}
